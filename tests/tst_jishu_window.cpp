// The self-study window: layout, showing, the multiplier lists, the category
// group, Finish and the sound cues.

#include "logic/bank.h"
#include "support/ink.h"
#include "tst_jishu_fixture.h"

#include <QAccessible>
#include <QProgressBar>

class TstJishuWindow : public QObject
{
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void fonts_data();
    void fonts();
    void windowAndPanel();
    void tabOrder();
    void textsInsideTheirBoxes_data();
    void textsInsideTheirBoxes();
    void bankTextsWholeInTheirBoxes_data();
    void bankTextsWholeInTheirBoxes();
    void firstShowing();
    void listsExcludeEachOther_data();
    void listsExcludeEachOther();
    void pickFocusesJudgeOnlyWithPromptOpen_data();
    void pickFocusesJudgeOnlyWithPromptOpen();
    void programSelectionIsNoPick();
    void categoryChangeWhileReady();
    void finishDuringCountdown_data();
    void finishDuringCountdown();
    void finishMidTestThenShowAgain();
    void missingCueFile();
    void missingIdentityFile();
};

void TstJishuWindow::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    const QString form = QStringLiteral("F_Jishu");
    const QString panel = QStringLiteral("Panel4");
    auto row = [](const char *name, const QString &parent, int l, int t, int w, int h) {
        QTest::newRow(name) << QString::fromLatin1(name) << parent << QRect(l, t, w, h);
    };
    row("ST1", form, 8, 8, 457, 129);
    row("ST3", form, 8, 144, 457, 65);
    row("Panel4", form, 472, 8, 153, 201);
    row("LB1", form, 8, 216, 105, 145);
    row("Label7", form, 120, 272, 33, 41);
    row("LB2", form, 160, 216, 105, 145);
    row("ST2", form, 280, 216, 81, 81);
    row("PB1", form, 368, 216, 257, 24);
    row("RG1", form, 368, 240, 257, 57);
    row("BtnHantei", form, 280, 304, 81, 57);
    row("BtnNext", form, 368, 304, 81, 57);
    row("BtnReset", form, 456, 304, 81, 57);
    row("BtnClose", form, 544, 304, 81, 57);
    const char *titles[] = {"Label4", "Label1", "Label2", "Label3", "Label5", "Label6"};
    const char *boxes[] = {"Panel8", "Panel5", "Panel6", "Panel7", "Panel9", "Panel1"};
    const char *values[]
        = {"LblMondaisu", "LblSeikai", "LblMachigai", "LblSeikairitu", "LblNokoriJikan", "LblGoukeiJikan"};
    for (int i = 0; i < 6; ++i) {
        row(titles[i], panel, 8, 16 + 32 * i, 64, 16);
        row(boxes[i], panel, 76, 8 + 32 * i, 45, 25);
        row(values[i], QString::fromLatin1(boxes[i]), 4, 4, 37, i == 0 ? 17 : 16);
    }
    row("Label11", panel, 128, 112, 16, 16);
    row("Label12", panel, 127, 144, 16, 16);
    row("Label9", panel, 127, 176, 16, 16);
}

void TstJishuWindow::geometry()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    JishuFixture f;
    auto *control = f.w->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), rect);
}

void TstJishuWindow::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("text");
    const QString times = fontname::timesNewRoman;
    const QString pGothic = fontname::msPGothic;
    const QString gothic = fontname::msGothic;
    auto row = [](const char *name, const QString &family, int px, bool bold, bool italic, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(name) << family << px << bold << italic << text;
    };
    row("ST1", times, 101, true, true, {});
    row("ST3", times, 56, true, true, {});
    row("ST2", pGothic, 80, false, false, QStringLiteral("C"));
    row("LB1", pGothic, 23, true, false, {});
    row("LB2", pGothic, 23, true, false, {});
    row("Label7", pGothic, 32, true, false, QStringLiteral("⇒"));
    row("RG1", pGothic, 16, true, false, {});
    row("BtnHantei", pGothic, 16, true, false, QStringLiteral("判定"));
    row("BtnNext", pGothic, 16, true, false, QStringLiteral("次"));
    row("BtnReset", pGothic, 16, true, false, QStringLiteral("リセット"));
    row("BtnClose", pGothic, 16, true, false, QStringLiteral("終了"));
    row("Label4", gothic, 16, false, false, QStringLiteral("問 題 数"));
    row("Label1", gothic, 16, false, false, QStringLiteral("正 解 数"));
    row("Label2", gothic, 16, false, false, QStringLiteral("誤 答 数"));
    row("Label3", gothic, 16, false, false, QStringLiteral("正 解 率"));
    row("Label5", gothic, 16, false, false, QStringLiteral("残り時間"));
    row("Label6", gothic, 16, false, false, QStringLiteral("合計時間"));
    row("Label11", gothic, 16, false, false, QStringLiteral("％"));
    row("Label12", gothic, 16, false, false, QStringLiteral("秒"));
    row("Label9", gothic, 16, false, false, QStringLiteral("秒"));
    row("LblMondaisu", pGothic, 16, true, false, QStringLiteral("0"));
    row("LblGoukeiJikan", pGothic, 16, true, false, QStringLiteral("0"));
}

void TstJishuWindow::fonts()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, text);
    JishuFixture f;
    auto *control = f.w->findChild<QWidget *>(name);
    QVERIFY(control);
    // The layout's family as this machine draws it.
    QCOMPARE(control->font().family(), drawnFamily(family));
    QCOMPARE(control->font().pixelSize(), pixels);
    QCOMPARE(control->font().bold(), bold);
    QCOMPARE(control->font().italic(), italic);
    if (auto *label = qobject_cast<QLabel *>(control); label && !text.isNull())
        QCOMPARE(label->text(), text);
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        QCOMPARE(button->text(), text);
}

void TstJishuWindow::windowAndPanel()
{
    JishuFixture f;
    TF_Jishu *w = f.w;
    QCOMPARE(w->windowTitle(), QStringLiteral("ノルミトの練習（MADE BY ソラネコ塾）"));
    QCOMPARE(w->size(), QSize(632, 373));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(w->windowFlags() & Qt::WindowSystemMenuHint));

    QVERIFY(w->Panel4->autoFillBackground());
    QCOMPARE(w->Panel4->palette().color(QPalette::Window), QColor(0, 0, 0x80));
    QCOMPARE(w->Label4->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(w->LblSeikai->palette().color(QPalette::Window), QColor(Qt::white));
    QVERIFY(w->LblSeikai->alignment() & Qt::AlignRight);

    // Each value label carries its title as its description; its name is left
    // to the shown value.
    const QList<QPair<QLabel *, QString>> named
        = {{w->LblMondaisu, QStringLiteral("問 題 数")},    {w->LblSeikai, QStringLiteral("正 解 数")},
           {w->LblMachigai, QStringLiteral("誤 答 数")},    {w->LblSeikairitu, QStringLiteral("正 解 率")},
           {w->LblNokoriJikan, QStringLiteral("残り時間")}, {w->LblGoukeiJikan, QStringLiteral("合計時間")}};
    for (const auto &[label, title] : named) {
        QCOMPARE(label->accessibleDescription(), title);
        QVERIFY(label->accessibleName().isEmpty());
    }

    for (QListWidget *list : {static_cast<QListWidget *>(w->LB1), static_cast<QListWidget *>(w->LB2)}) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) {
            items << list->item(i)->text();
            QCOMPARE(list->visualItemRect(list->item(i)).height(), 23);
        }
        QCOMPARE(items, (QStringList{"1", "10", "100", "1000", "10000", "1000000"}));
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        // All six items are in view without scrolling.
        QVERIFY(list->viewport()->rect().contains(list->visualItemRect(list->item(5))));
    }
    QStringList categories;
    for (int i = 0; i < w->RG1->count(); ++i)
        categories << w->RG1->button(i)->text();
    QCOMPARE(categories,
             (QStringList{QStringLiteral("重さ長さ"), QStringLiteral("面積"), QStringLiteral("体積"),
                          QStringLiteral("水の重さ")}));
    // Two columns, filled column by column.
    QCOMPARE(w->RG1->button(1)->x(), w->RG1->button(0)->x());
    QVERIFY(w->RG1->button(2)->x() > w->RG1->button(0)->x());
    QCOMPARE(w->PB1->maximum(), 100);
    QVERIFY(!w->PB1->isTextVisible());
}

void TstJishuWindow::tabOrder()
{
    JishuFixture f;
    TF_Jishu *w = f.w;
    // With every control enabled, Tab visits them in the window's order.
    for (QWidget *c : {static_cast<QWidget *>(w->BtnNext), static_cast<QWidget *>(w->BtnHantei)})
        c->setEnabled(true);
    QCOMPARE(w->focusWidget(), w->RG1->button(0));
    const QList<QWidget *> expected
        = {w->BtnNext, w->LB1, w->LB2, w->BtnHantei, w->BtnReset, w->BtnClose, w->RG1->button(0)};
    QList<QWidget *> visited;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(w->focusWidget(), Qt::Key_Tab);
        visited << w->focusWidget();
    }
    QCOMPARE(visited, expected);
    // Static texts, the panel and the progress bar take no focus.
    for (QWidget *c : {static_cast<QWidget *>(w->ST1), static_cast<QWidget *>(w->ST2), static_cast<QWidget *>(w->ST3),
                       static_cast<QWidget *>(w->Panel4), static_cast<QWidget *>(w->PB1)})
        QVERIFY(!(c->focusPolicy() & Qt::TabFocus));
}

void TstJishuWindow::textsInsideTheirBoxes_data()
{
    QTest::addColumn<bool>("mainWindow"); // the drill's boxes; else the self-study window's
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sides");
    QTest::addColumn<int>("clearBelow"); // rows at the bottom of the box left clear
    // The widest prompt is wider than the prompt area in its font; it is
    // drawn narrowed, whole, inside it.
    QTest::newRow("widest prompt") << false << QStringLiteral("ST1") << QStringLiteral("kg(L)>cm3") << true << 1;
    QTest::newRow("prompt with descender") << false << QStringLiteral("ST1") << QStringLiteral("g>mg") << true << 1;
    QTest::newRow("AGAIN!") << false << QStringLiteral("ST1") << QStringLiteral("AGAIN!") << true << 1;
    QTest::newRow("widest answer") << false << QStringLiteral("ST3") << QStringLiteral("1km2=1000000m2") << true << 1;
    QTest::newRow("answer with descender")
        << false << QStringLiteral("ST3") << QStringLiteral("1kg=1000g ") << true << 1;
    QTest::newRow("letter") << false << QStringLiteral("ST2") << QStringLiteral("C") << true << 1;
    QTest::newRow("right mark") << false << QStringLiteral("ST2") << QStringLiteral("○") << true << 1;
    QTest::newRow("wrong mark") << false << QStringLiteral("ST2") << QStringLiteral("×") << true << 1;
    QTest::newRow("longest multiplier") << false << QStringLiteral("LB1") << QStringLiteral("1000000") << true << 1;
    // The drill's boxes, with a prompt, its answer and the length as the
    // drill shows them; their sides are not checked, and two rows stay clear
    // below the ink.
    QTest::newRow("drill prompt with descender")
        << true << QStringLiteral("ST1") << QStringLiteral("g>mg") << false << 2;
    QTest::newRow("drill length") << true << QStringLiteral("ST2") << QStringLiteral("20") << false << 2;
    QTest::newRow("drill answer with descender")
        << true << QStringLiteral("ST3") << QStringLiteral("1g=1000mg") << false << 2;
}

// What a pupil must read is drawn whole, with no edge of it cut off: tall
// glyphs and descenders included, the text starts below the top of its box
// and ends above the bottom.
void TstJishuWindow::textsInsideTheirBoxes()
{
    QFETCH(bool, mainWindow);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, sides);
    QFETCH(int, clearBelow);
    JishuFixture f;
    QWidget *window = mainWindow ? static_cast<QWidget *>(f.app.F_Main.get()) : static_cast<QWidget *>(f.w);
    QWidget *control = window->findChild<QWidget *>(name);
    QVERIFY(control);
    QRect inner;
    QImage image;
    if (auto *label = qobject_cast<QLabel *>(control)) {
        label->setText(text);
        inner = label->contentsRect();
        image = label->grab().toImage();
    } else {
        // The last list item, unselected: its text against the white list.
        auto *list = qobject_cast<QListWidget *>(control);
        QCOMPARE(list->item(5)->text(), text);
        inner = list->visualItemRect(list->item(5)) & list->viewport()->rect();
        image = list->viewport()->grab().toImage();
    }
    QRect ink;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.top() > inner.top() && ink.bottom() <= inner.bottom() - clearBelow,
             qPrintable(QStringLiteral("ink rows %1..%2 in %3..%4")
                            .arg(ink.top())
                            .arg(ink.bottom())
                            .arg(inner.top())
                            .arg(inner.bottom())));
    if (sides)
        QVERIFY2(ink.left() > inner.left() && ink.right() < inner.right(),
                 qPrintable(QStringLiteral("ink columns %1..%2 in %3..%4")
                                .arg(ink.left())
                                .arg(ink.right())
                                .arg(inner.left())
                                .arg(inner.right())));
}

void TstJishuWindow::bankTextsWholeInTheirBoxes_data()
{
    QTest::addColumn<bool>("mainWindow"); // the drill's boxes; else the self-study window's
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    for (const bool mainWindow : {true, false}) {
        for (const char *name : {"ST1", "ST3"}) {
            QStringList seen;
            for (int category = 0; category < bank::categoryCount; ++category) {
                for (int entry = 1; entry <= bank::entryCount; ++entry) {
                    if (!bank::isNonEmpty(category, entry))
                        continue;
                    const QString text
                        = qstrcmp(name, "ST1") == 0 ? bank::Mondai(category, entry) : bank::Kaitou(category, entry);
                    if (seen.contains(text))
                        continue;
                    seen << text;
                    QTest::addRow("%s %s \"%s\"", mainWindow ? "drill" : "self-study", name, qPrintable(text))
                        << mainWindow << QString::fromLatin1(name) << text;
                }
            }
        }
    }
}

// Every prompt and answer of the question bank, in the box that shows it, is
// drawn whole: no ink at the box's left or right edge, where a text too wide
// for the box would be cut. A text that fits is drawn as it is in the box's
// font; one that does not is narrowed to fill the box, not made smaller and
// not cut short. The label still holds the whole text for a screen reader.
void TstJishuWindow::bankTextsWholeInTheirBoxes()
{
    QFETCH(bool, mainWindow);
    QFETCH(QString, name);
    QFETCH(QString, text);
    JishuFixture f;
    QWidget *window = mainWindow ? static_cast<QWidget *>(f.app.F_Main.get()) : static_cast<QWidget *>(f.w);
    auto *label = window->findChild<QLabel *>(name);
    QVERIFY(label);
    const QFont layoutFont = label->font();
    label->setText(text);
    const QRect inner = label->contentsRect();
    const QImage image = label->grab().toImage();
    const QRect ink = ink::inkIn(image, inner);
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.left() > inner.left() && ink.right() < inner.right(),
             qPrintable(QStringLiteral("ink columns %1..%2 in %3..%4")
                            .arg(ink.left())
                            .arg(ink.right())
                            .arg(inner.left())
                            .arg(inner.right())));
    QVERIFY2(ink.top() > inner.top() && ink.bottom() < inner.bottom(),
             qPrintable(QStringLiteral("ink rows %1..%2 in %3..%4")
                            .arg(ink.top())
                            .arg(ink.bottom())
                            .arg(inner.top())
                            .arg(inner.bottom())));
    // As tall as the text drawn whole in the layout's font: the same size.
    const QRect whole = ink::naturalInk(text, layoutFont);
    QVERIFY2(qAbs(ink.height() - whole.height()) <= 1,
             qPrintable(QStringLiteral("ink %1 high, the font's %2").arg(ink.height()).arg(whole.height())));
    if (whole.width() < inner.width() - 2) {
        // Room for it: as wide as it is (a column either way where the
        // centring falls between pixels).
        QVERIFY2(qAbs(ink.width() - whole.width()) <= 1,
                 qPrintable(QStringLiteral("ink %1 wide, the font's %2").arg(ink.width()).arg(whole.width())));
    } else {
        // Narrowed to the box, not shrunk: across all but a few columns of it.
        QVERIFY2(ink.width() >= inner.width() * 9 / 10,
                 qPrintable(QStringLiteral("ink %1 wide in a box of %2").arg(ink.width()).arg(inner.width())));
    }
    QCOMPARE(label->font(), layoutFont);
    QCOMPARE(label->text(), text);
}

void TstJishuWindow::firstShowing()
{
    JishuFixture f;
    TF_Jishu *w = f.w;
    QVERIFY(w->isVisible());
    QCOMPARE(w->ST2->text(), QStringLiteral("C"));
    QCOMPARE(w->ST1->text(), QString());
    QCOMPARE(w->ST3->text(), QString());
    QCOMPARE(f.counters(), QStringList(6, QStringLiteral("0")));
    QCOMPARE(w->PB1->value(), 0);
    QCOMPARE(w->LB1->currentRow(), 0);
    QCOMPARE(w->LB2->currentRow(), 0);
    QCOMPARE(w->LB1->selectedItems().size(), 1);
    QCOMPARE(w->RG1->itemIndex(), 0);
    QVERIFY(!w->BtnHantei->isEnabled());
    QVERIFY(!w->BtnNext->isEnabled());
    QVERIFY(w->BtnReset->isEnabled());
    QVERIFY(w->BtnClose->isEnabled());
    QCOMPARE(w->focusWidget(), w->RG1->button(0));
    QCOMPARE(f.fx.dialogs.boxes.size(), size_t(0));
    QVERIFY(f.fx.audio.openFiles().contains(QStringLiteral("MP1.wav")));
    QVERIFY(f.fx.audio.openFiles().contains(QStringLiteral("MP2.wav")));

    // Reset takes the letter out of the mark box.
    pupil::reset(*f.w);
    QCOMPARE(w->ST2->text(), QString());
}

void TstJishuWindow::listsExcludeEachOther_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<int>("firstList"); // 1 or 2
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("secondList");
    QTest::addColumn<int>("secondRow");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    for (bool keyboard : {false, true}) {
        const QByteArray how = keyboard ? " (keyboard)" : " (mouse)";
        QTest::newRow("1000 on the left sets the right back to 1" + how) << keyboard << 2 << 1 << 1 << 3 << 3 << 0;
        QTest::newRow("1 on the left leaves the right" + how) << keyboard << 2 << 1 << 1 << 0 << 0 << 1;
        QTest::newRow("100 on the right sets the left back to 1" + how) << keyboard << 1 << 4 << 2 << 2 << 0 << 2;
        QTest::newRow("1 on the right leaves the left" + how) << keyboard << 1 << 4 << 2 << 0 << 4 << 0;
    }
}

void TstJishuWindow::listsExcludeEachOther()
{
    QFETCH(bool, keyboard);
    QFETCH(int, firstList);
    QFETCH(int, firstRow);
    QFETCH(int, secondList);
    QFETCH(int, secondRow);
    QFETCH(int, left);
    QFETCH(int, right);
    JishuFixture f;
    auto list = [&](int n) -> QListWidget * { return n == 1 ? f.w->LB1 : f.w->LB2; };
    auto choose = [&](int n, int row) {
        QListWidget *l = list(n);
        if (!keyboard) {
            pupil::clickItem(l, row);
            return;
        }
        l->setFocus();
        // Home, then Down as often as needed: each key is a pick of its own.
        QTest::keyClick(l, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(l, Qt::Key_Down);
    };
    choose(firstList, firstRow);
    choose(secondList, secondRow);
    QCOMPARE(f.w->LB1->currentRow(), left);
    QCOMPARE(f.w->LB2->currentRow(), right);
    QCOMPARE(f.w->LB1->selectedItems().size(), 1);
    QCOMPARE(f.w->LB2->selectedItems().size(), 1);
}

void TstJishuWindow::pickFocusesJudgeOnlyWithPromptOpen_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("keyboard");
    QTest::addColumn<bool>("toJudge");
    for (bool keyboard : {false, true}) {
        const QByteArray how = keyboard ? " (keyboard)" : " (mouse)";
        QTest::newRow("idle" + how) << QStringLiteral("idle") << keyboard << false;
        QTest::newRow("ready for Next" + how) << QStringLiteral("ready") << keyboard << false;
        QTest::newRow("prompt open" + how) << QStringLiteral("prompt") << keyboard << true;
        QTest::newRow("after a judgement" + how) << QStringLiteral("judged") << keyboard << false;
        QTest::newRow("memorise pause" + how) << QStringLiteral("pause") << keyboard << false;
    }
}

void TstJishuWindow::pickFocusesJudgeOnlyWithPromptOpen()
{
    QFETCH(QString, state);
    QFETCH(bool, keyboard);
    QFETCH(bool, toJudge);
    JishuFixture f;
    if (state != QLatin1String("idle"))
        pupil::reset(*f.w);
    if (state == QLatin1String("prompt") || state == QLatin1String("judged") || state == QLatin1String("pause"))
        pupil::next(*f.w);
    if (state == QLatin1String("judged"))
        pupil::answer(*f.w, true);
    if (state == QLatin1String("pause"))
        pupil::answer(*f.w, false);

    if (keyboard) {
        f.w->LB2->setFocus();
        QTest::keyClick(f.w->LB2, Qt::Key_Home);
        QTest::keyClick(f.w->LB2, Qt::Key_Down);
    } else {
        pupil::clickItem(f.w->LB2, 1);
    }
    QCOMPARE(f.w->LB2->currentRow(), 1);
    QCOMPARE(f.w->focusWidget(), toJudge ? static_cast<QWidget *>(f.w->BtnHantei) : static_cast<QWidget *>(f.w->LB2));
}

// Next sets both lists back to "1": that is no pick of the pupil's, so the
// focus does not go to Judge and the window is left without a focused control.
void TstJishuWindow::programSelectionIsNoPick()
{
    JishuFixture f;
    pupil::reset(*f.w);
    pupil::next(*f.w);
    pupil::answer(*f.w, true);
    pupil::clickItem(f.w->LB1, 5);
    pupil::clickItem(f.w->LB2, 4);
    QCOMPARE(f.w->LB1->currentRow(), 0);
    f.w->BtnNext->setFocus();
    pupil::next(*f.w);
    QCOMPARE(f.w->LB2->currentRow(), 0);
    QVERIFY(f.w->BtnHantei->isEnabled());
    QCOMPARE(f.w->focusWidget(), nullptr);
}

void TstJishuWindow::categoryChangeWhileReady()
{
    JishuFixture f;
    pupil::reset(*f.w);
    QVERIFY(f.w->BtnNext->isEnabled());
    pupil::chooseCategory(*f.w, 2);
    QCOMPARE(f.category(), 2);
    QVERIFY(!f.w->BtnNext->isEnabled());
    QVERIFY(!f.w->BtnHantei->isEnabled());
    QVERIFY(!f.w->BtnReset->isEnabled());
    QCOMPARE(f.w->Timer1.interval(), 0);
    QCOMPARE(f.w->Timer2.interval(), 0);
    // Only Finish leads on; the next showing enables Reset again and keeps the category.
    pupil::close(*f.w);
    f.w->showForm();
    QVERIFY(f.w->BtnReset->isEnabled());
    QCOMPARE(f.category(), 2);
}

void TstJishuWindow::finishDuringCountdown_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("終了") << "終了";
    // The window has no close box, but a close request from the window system
    // must not leave it hidden with its countdown running and nothing on screen.
    QTest::newRow("close request") << "close request";
}

// 終了 (or a close request) mid-test stops the countdown, closes the cues and
// brings the main window back as 自習 left it; the next visit starts idle.
void TstJishuWindow::finishDuringCountdown()
{
    QFETCH(QString, how);
    JishuFixture f;
    TF_Jishu *w = f.w;
    TF_Main &main = *f.app.F_Main;
    // The drill left two prompts into a run of length 12, 体積, when 自習 hid it.
    pupil::changeLength(main, -8);
    pupil::chooseCategory(main, 2);
    pupil::reset(main);
    pupil::next(main);
    pupil::next(main);
    const QString drillPrompt = main.ST1->text();
    main.hideForm();
    pupil::reset(*f.w);
    pupil::next(*f.w);
    const QString prompt = w->ST1->text();
    f.fx.clock.advance(3000);
    if (how == "終了")
        pupil::close(*w);
    else
        w->closeForm();
    QVERIFY(!w->isVisible());
    QVERIFY(f.app.F_Main->isVisible());
    QCOMPARE(w->Timer1.interval(), 0);
    QCOMPARE(w->Timer2.interval(), 0);
    QVERIFY(!f.fx.audio.openFiles().contains(QStringLiteral("MP1.wav")));
    QVERIFY(!f.fx.audio.openFiles().contains(QStringLiteral("MP2.wav")));
    f.fx.clock.advance(20000);
    QCOMPARE(w->ST1->text(), prompt);
    QCOMPARE(w->LblNokoriJikan->text(), QStringLiteral("4"));
    QCOMPARE(f.plays(QStringLiteral("MP2.wav")), 0);
    QCOMPARE(f.fx.dialogs.boxes.size(), size_t(0));
    QVERIFY(!f.fx.exitStatus.has_value());
    // The main window comes back as it was left, and no timer runs.
    QCOMPARE(main.ST2->text(), QStringLiteral("12"));
    QCOMPARE(main.RG1->itemIndex(), 2);
    QCOMPARE(main.PB1->maximum(), 12);
    QCOMPARE(main.PB1->value(), 2);
    QCOMPARE(main.ST1->text(), drillPrompt);
    QCOMPARE(f.fx.clock.runningTimers(), 0);

    // Shown again from 自習: idle with the letter back in the mark box, cues
    // open again, and a correct answer sounds.
    pupil::selfStudy(main);
    QVERIFY(w->isVisible());
    QCOMPARE(f.counters(), QStringList(6, QStringLiteral("0")));
    QVERIFY(w->BtnReset->isEnabled());
    QVERIFY(!w->BtnNext->isEnabled());
    QCOMPARE(w->ST2->text(), QStringLiteral("C"));
    QCOMPARE(w->ST1->text(), QString());
    QCOMPARE(f.fx.audio.count(RecordingAudio::Event::Open, QStringLiteral("MP1.wav")), 2);
    QVERIFY(f.fx.audio.openFiles().contains(QStringLiteral("MP2.wav")));
    pupil::reset(*f.w);
    pupil::next(*f.w);
    pupil::answer(*f.w, true);
    QCOMPARE(w->ST2->text(), QStringLiteral("○"));
    QCOMPARE(f.fx.audio.played(), QStringList{QStringLiteral("MP1.wav")});
    QCOMPARE(f.fx.dialogs.errors(), QStringList());
}

void TstJishuWindow::finishMidTestThenShowAgain()
{
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::chooseCategory(*f.w, 1);
    pupil::reset(*f.w);
    pupil::next(*f.w);
    pupil::answer(*f.w, true);
    pupil::next(*f.w);
    pupil::clickItem(w->LB1, 2);
    pupil::close(*w);
    w->showForm();
    QCOMPARE(f.category(), 1);
    QCOMPARE(w->LB1->currentRow(), 0);
    QCOMPARE(w->LB2->currentRow(), 0);
    QCOMPARE(w->ST2->text(), QStringLiteral("C"));
    QCOMPARE(w->PB1->value(), 0);
    QCOMPARE(w->PB1->maximum(), 14);
    QCOMPARE(w->position(), 0);
    pupil::reset(*f.w);
    pupil::next(*f.w);
    QCOMPARE(w->position(), 1);
    QCOMPARE(w->ST1->text(), bank::Mondai(1, w->orderAt(1)));
}

void TstJishuWindow::missingCueFile()
{
    JishuFixture f("C", {QStringLiteral("MP1.wav")});
    TF_Jishu *w = f.w;
    const QString noDevice = errorbox::cueNotOpen;
    // Start-up reported the failed opening; neither cue is open.
    QCOMPARE(f.fx.dialogs.errors().size(), 1);
    QVERIFY(!f.fx.audio.openFiles().contains(QStringLiteral("MP2.wav")));
    // The showing still reached the idle state.
    QVERIFY(w->BtnReset->isEnabled());
    QCOMPARE(w->ST2->text(), QStringLiteral("C"));
    QCOMPARE(f.counters(), QStringList(6, QStringLiteral("0")));

    pupil::reset(*f.w);
    pupil::next(*f.w);
    pupil::answer(*f.w, true);
    QCOMPARE(f.fx.dialogs.errors().size(), 2);
    QCOMPARE(f.fx.dialogs.errors().last(), noDevice);
    QVERIFY(w->BtnNext->isEnabled());

    pupil::next(*f.w);
    pupil::answer(*f.w, false);
    QCOMPARE(f.fx.dialogs.errors().size(), 3);
    QCOMPARE(f.fx.dialogs.errors().last(), noDevice);
    QCOMPARE(f.fx.dialogs.messages(), QStringList{QStringLiteral("10秒間覚えてください")});

    // Each showing after Finish reports the failed opening again.
    pupil::close(*w);
    w->showForm();
    QCOMPARE(f.fx.dialogs.errors().size(), 4);
    QCOMPARE(f.fx.dialogs.errors().last(), f.fx.dialogs.errors().first());
    QVERIFY(w->BtnReset->isEnabled());
    QCOMPARE(w->ST2->text(), QStringLiteral("C"));
}

void TstJishuWindow::missingIdentityFile()
{
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::reset(*f.w);
    pupil::close(*w);
    f.fx.removeFile(QStringLiteral("Data.txt"));
    w->showForm();
    QCOMPARE(f.fx.dialogs.errors(), QStringList{QStringLiteral("ﾌｧｲﾙが見つかりません.")});
    QVERIFY(w->isVisible());
    // The rest of the showing was skipped: the window is as it was hidden.
    QVERIFY(!w->BtnReset->isEnabled());
    QVERIFY(!f.fx.audio.openFiles().contains(QStringLiteral("MP1.wav")));
}

QTEST_MAIN(TstJishuWindow)
#include "tst_jishu_window.moc"
