// The program's real boxes (message, error, letter prompt) against a double
// press: a box that has just opened takes no key and no click for the
// double-click interval, so the second press of a double press on the button
// that opened it cannot close it unseen. The boxes run on the virtual clock,
// with real key and mouse events.
#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "logic/checknumber.h"
#include "platform/real_services.h"
#include "support/fakes.h"
#include "support/program.h"
#include "support/pupil.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// What a pupil does to a box: a key or a click on its OK button, either as
// the system delivers it (through the box's native window) or straight to the
// control that has it.
enum class Press { EnterByWindow, EnterToBox, EscapeByWindow, ClickOkByWindow, ClickOkOnButton };

QPushButton *okButton(QWidget *box)
{
    auto *buttons = box->findChild<QDialogButtonBox *>();
    return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
}

void press(QWidget *box, Press how)
{
    QPushButton *ok = okButton(box);
    QVERIFY(ok);
    switch (how) {
    case Press::EnterByWindow:
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        break;
    case Press::EnterToBox:
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        break;
    case Press::EscapeByWindow:
        QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
        break;
    case Press::ClickOkByWindow:
        QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
        break;
    case Press::ClickOkOnButton:
        QTest::mouseClick(ok, Qt::LeftButton);
        break;
    }
}

// Runs `action` on the next box while it is open. A box the action leaves
// open is closed afterwards, so that a failing test does not hang; `leftOpen`
// tells.
void whileNextBoxOpen(const std::function<void(QWidget *box)> &action, bool &leftOpen)
{
    leftOpen = false;
    QTimer::singleShot(0, [action, &leftOpen] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        auto closeAnyway = qScopeGuard([box, &leftOpen] {
            if (box->isVisible()) {
                leftOpen = true;
                box->close();
            }
        });
        action(box);
    });
}

} // namespace

Q_DECLARE_METATYPE(Press)

class TstBoxes : public QObject
{
    Q_OBJECT
private slots:
    void doublePressKeepsBoxOpen_data();
    void doublePressKeepsBoxOpen();
    void letterPromptTakesNoEarlyTyping();
    void doubleEnterKeepsCompletionMessage();
};

void TstBoxes::doublePressKeepsBoxOpen_data()
{
    QTest::addColumn<QString>("kind"); // message, error or input
    QTest::addColumn<Press>("how");
    QTest::addColumn<bool>("midnight"); // the box opens 0.1 s before midnight
    for (const char *kind : {"message", "error", "input"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::addRow("%s: Enter through its window", kind) << k << Press::EnterByWindow << false;
        QTest::addRow("%s: Enter on its focused button", kind) << k << Press::EnterToBox << false;
        QTest::addRow("%s: Escape", kind) << k << Press::EscapeByWindow << false;
        QTest::addRow("%s: click on OK through its window", kind) << k << Press::ClickOkByWindow << false;
        QTest::addRow("%s: click on OK itself", kind) << k << Press::ClickOkOnButton << false;
        QTest::addRow("%s: Enter across midnight", kind) << k << Press::EnterByWindow << true;
    }
    QTest::addRow("message: click on OK across midnight")
        << QStringLiteral("message") << Press::ClickOkByWindow << true;
}

// 80 ms after the box appears a press does nothing; just before the interval
// ends, neither; once the interval is over the same press closes the box.
void TstBoxes::doublePressKeepsBoxOpen()
{
    QFETCH(QString, kind);
    QFETCH(Press, how);
    QFETCH(bool, midnight);
    TestServices fx;
    if (midnight)
        fx.clock.startOfDayMs = 24 * 3600 * 1000 - 100;
    const std::unique_ptr<Dialogs> dialogs = makeQtDialogs(fx.clock);
    const int interval = QApplication::doubleClickInterval();

    bool leftOpen = false;
    bool openAfterEarlyPresses = false;
    bool closedByLatePress = false;
    whileNextBoxOpen(
        [&](QWidget *box) {
            QVERIFY(box->isVisible());
            fx.clock.advance(80);
            press(box, how);
            fx.clock.advance(interval - 80 - 1);
            press(box, how);
            openAfterEarlyPresses = box->isVisible();
            fx.clock.advance(1);
            press(box, how);
            closedByLatePress = !box->isVisible();
        },
        leftOpen);
    if (kind == QLatin1String("message"))
        dialogs->message(QStringLiteral("10秒間覚えてください"));
    else if (kind == QLatin1String("error"))
        dialogs->error(QStringLiteral("ﾌｧｲﾙが見つかりません."));
    else
        dialogs->input(QString(), QStringLiteral("生徒番号"), QString());

    QVERIFY(openAfterEarlyPresses);
    QVERIFY(closedByLatePress);
    QVERIFY(!leftOpen);
}

// The letter prompt takes no typing while it has just opened: a key struck
// with the press that opened it does not end up in the field.
void TstBoxes::letterPromptTakesNoEarlyTyping()
{
    TestServices fx;
    const std::unique_ptr<Dialogs> dialogs = makeQtDialogs(fx.clock);
    bool leftOpen = false;
    QString fieldEarly;
    whileNextBoxOpen(
        [&](QWidget *box) {
            auto *field = box->findChild<QLineEdit *>();
            QVERIFY(field);
            fx.clock.advance(50);
            QTest::keyClick(box->windowHandle(), Qt::Key_X);
            fieldEarly = field->text();
            fx.clock.advance(QApplication::doubleClickInterval());
            QTest::keyClick(box->windowHandle(), Qt::Key_C);
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        },
        leftOpen);
    const QString answer = dialogs->input(QString(), QStringLiteral("生徒番号"), QString());
    QCOMPARE(fieldEarly, QString());
    QCOMPARE(answer, QStringLiteral("c"));
    QVERIFY(!leftOpen);
}

// Letter C, 自習, 重さ長さ, リセット, all 14 answered right; with the focus on
// 次, Enter twice 80 ms apart. The completion message, the test's only record,
// stays on screen until the pupil closes it.
void TstBoxes::doubleEnterKeepsCompletionMessage()
{
    std::unique_ptr<Dialogs> realBoxes;
    StartedProgram p(QByteArray("C"), [&](TestServices &fx) {
        realBoxes = makeQtDialogs(fx.clock);
        fx.services().dialogs = realBoxes.get();
    });
    QTest::mouseClick(p.main().BtnJishu, Qt::LeftButton);
    TF_Jishu &w = p.jishu();
    QVERIFY(w.isVisible());
    pupil::clickCategory(w.RG1, 0);
    QCOMPARE(w.RG1->itemIndex(), 0);
    QTest::mouseClick(w.BtnReset, Qt::LeftButton);
    pupil::answerEveryPromptRight(w, p.fx.clock);
    QCOMPARE(w.seikaiSu(), 14);

    QApplication::setActiveWindow(&w);
    w.BtnNext->setFocus();
    QCOMPARE(w.focusWidget(), w.BtnNext);
    const QString expected = completionMessage(p.fx.clock.today().day(), 3, 0);
    bool leftOpen = false;
    QString shownAfterSecondEnter;
    bool closedLater = false;
    whileNextBoxOpen(
        [&](QWidget *box) {
            p.fx.clock.advance(80);
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            if (box->isVisible())
                shownAfterSecondEnter = static_cast<QMessageBox *>(box)->text();
            p.fx.clock.advance(QApplication::doubleClickInterval());
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            closedLater = !box->isVisible();
        },
        leftOpen);
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);

    QCOMPARE(shownAfterSecondEnter, expected);
    QVERIFY(closedLater);
    QVERIFY(!leftOpen);
    QCOMPARE(w.ST1->text(), QStringLiteral("CLEAR!"));
}

QTEST_MAIN(TstBoxes)
#include "tst_boxes.moc"
