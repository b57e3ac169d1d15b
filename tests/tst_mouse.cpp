// What a child's hands do with the mouse: double clicks on a button that opens
// a window lying on top of the old one, and clicks with the other buttons.
// The clicks go through the windows' native windows, as the system delivers
// them, unless a row says otherwise.

#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "support/program.h"
#include "support/pupil.h"

#include <QApplication>
#include <QListWidget>
#include <QRadioButton>
#include <QWindow>
#include <QtTest>

namespace {

// The program of a registered pupil, over fake services.
struct Program : StartedProgram
{
    explicit Program(const QByteArray &data = "C") : StartedProgram(data) {}
    // Lets the double-click interval of the last showing pass.
    void pause() { fx.clock.advance(QApplication::doubleClickInterval()); }
};

// The self-study window with a prompt open and "1000" picked in the right
// list: the left list shows "1" and Judge has the focus.
void openPromptWithPick(Program &p)
{
    p.pause();
    pupil::clickOnScreen(&p.main(), pupil::screenPoint(p.main().BtnJishu));
    QVERIFY(p.jishu().isVisible());
    p.pause();
    TF_Jishu &w = p.jishu();
    pupil::clickOnScreen(&w, pupil::screenPoint(w.BtnReset));
    pupil::clickOnScreen(&w, pupil::screenPoint(w.BtnNext));
    QVERIFY(w.BtnHantei->isEnabled());
    pupil::clickOnScreen(&w, pupil::screenPoint(w.LB2->viewport(), w.LB2->visualItemRect(w.LB2->item(3)).center()));
    QCOMPARE(w.LB1->itemIndex(), 0);
    QCOMPARE(w.LB2->itemIndex(), 3);
    QCOMPARE(w.focusWidget(), w.BtnHantei);
}

} // namespace

class TstMouse : public QObject
{
    Q_OBJECT
private slots:
    void doubleClickOnFinish_data();
    void doubleClickOnFinish();
    void doubleClickOnSelfStudy_data();
    void doubleClickOnSelfStudy();
    void keyboardRightAfterShowing();
    void dragAfterIgnoredPress();
    void otherButtonsInSelfStudy_data();
    void otherButtonsInSelfStudy();
    void otherButtonsOnScrollBars_data();
    void otherButtonsOnScrollBars();
};

namespace {

// The second click of a double click whose first click, at `first`, brought
// `window` up: `after` ms later, shifted by `shift`, as the system's double
// click when `asDouble`; with `movedAway` the pointer leaves the spot and comes
// back before it.
void secondClick(Program &p, QWidget *window, QPoint first)
{
    QFETCH(int, after);
    QFETCH(bool, asDouble);
    QFETCH(QPoint, shift);
    QFETCH(bool, movedAway);
    if (movedAway) {
        p.fx.clock.advance(after / 2);
        QTest::mouseMove(window->windowHandle(), window->mapFromGlobal(first + QPoint(0, -60)));
        QTest::mouseMove(window->windowHandle(), window->mapFromGlobal(first));
        p.fx.clock.advance(after - after / 2);
    } else {
        p.fx.clock.advance(after);
    }
    if (asDouble)
        pupil::doubleClickOnScreen(window, first + shift);
    else
        pupil::clickOnScreen(window, first + shift);
}

// The columns of the second click; the tables add what it must do.
void addSecondClickColumns()
{
    QTest::addColumn<int>("after"); // the second click comes this long after the first
    QTest::addColumn<bool>("asDouble"); // the second click as the system's double click
    QTest::addColumn<QPoint>("shift"); // from the spot of the first click
    QTest::addColumn<bool>("movedAway"); // the pointer left the spot and came back in between
}

} // namespace

// 終了 in the self-study window lies over 閉じる(C) in the main window. A
// child's double click may be slower than the system's interval: on the spot
// of the first click the main window waits twice the interval; a press
// elsewhere on the button, or after the pointer has moved, is deliberate.
void TstMouse::doubleClickOnFinish_data()
{
    addSecondClickColumns();
    QTest::addColumn<bool>("ends"); // the second click closes the program
    const int interval = QApplication::doubleClickInterval();
    const QPoint here;
    const QPoint elsewhere(-40, 0); // still on 閉じる(C)
    QTest::newRow("at once") << 0 << false << here << false << false;
    QTest::newRow("at once, as a double click") << 0 << true << here << false << false;
    QTest::newRow("just within the interval") << interval - 1 << false << here << false << false;
    QTest::newRow("after the interval, same spot") << interval << false << here << false << false;
    QTest::newRow("450 ms, same spot: a slow double click") << 450 << false << here << false << false;
    QTest::newRow("450 ms, as a double click") << 450 << true << here << false << false;
    QTest::newRow("just within twice the interval, same spot") << 2 * interval - 1 << false << here << false << false;
    QTest::newRow("twice the interval, same spot: deliberate") << 2 * interval << false << here << false << true;
    QTest::newRow("after the interval, elsewhere on the button") << interval << false << elsewhere << false << true;
    QTest::newRow("just within the interval, elsewhere on the button")
        << interval - 1 << false << elsewhere << false << false;
    QTest::newRow("450 ms, pointer moved away and back") << 450 << false << here << true << true;
}

void TstMouse::doubleClickOnFinish()
{
    QFETCH(QPoint, shift);
    QFETCH(bool, ends);
    Program p;
    p.pause();
    pupil::clickOnScreen(&p.main(), pupil::screenPoint(p.main().BtnReset)); // a drill is on show
    pupil::clickOnScreen(&p.main(), pupil::screenPoint(p.main().BtnNext));
    const QString drill = p.main().ST1->text();
    QVERIFY(!drill.isEmpty());
    pupil::clickOnScreen(&p.main(), pupil::screenPoint(p.main().BtnJishu));
    QVERIFY(p.jishu().isVisible());
    p.pause();

    const QPoint finish = pupil::screenPoint(p.jishu().BtnClose);
    pupil::clickOnScreen(&p.jishu(), finish);
    QVERIFY(!p.jishu().isVisible());
    QVERIFY(p.main().isVisible());
    // The second click lands on the close button of the main window.
    QCOMPARE(p.main().childAt(p.main().mapFromGlobal(finish + shift)), p.main().BitBtn1);
    secondClick(p, &p.main(), finish);

    QCOMPARE(p.fx.exitStatus.has_value(), ends);
    if (!ends) {
        QVERIFY(p.main().isVisible());
        QCOMPARE(p.main().ST1->text(), drill);
    }
}

// 自習 in the main window lies over リセット in the self-study window.
void TstMouse::doubleClickOnSelfStudy_data()
{
    addSecondClickColumns();
    QTest::addColumn<bool>("starts"); // the second click starts a test
    QTest::addColumn<bool>("midnight"); // the window is shown 0.1 s before midnight
    const int interval = QApplication::doubleClickInterval();
    const QPoint here;
    const QPoint elsewhere(40, 0); // still on リセット
    QTest::newRow("at once") << 0 << false << here << false << false << false;
    QTest::newRow("at once, as a double click") << 0 << true << here << false << false << false;
    QTest::newRow("just within the interval") << interval - 1 << false << here << false << false << false;
    QTest::newRow("after the interval, same spot") << interval << false << here << false << false << false;
    QTest::newRow("450 ms, same spot: a slow double click") << 450 << false << here << false << false << false;
    QTest::newRow("twice the interval, same spot: deliberate")
        << 2 * interval << false << here << false << true << false;
    QTest::newRow("after the interval, elsewhere on the button")
        << interval << false << elsewhere << false << true << false;
    QTest::newRow("450 ms, pointer moved away and back") << 450 << false << here << true << true << false;
    QTest::newRow("within the interval, across midnight") << 200 << false << here << false << false << true;
    QTest::newRow("450 ms, same spot, across midnight") << 450 << false << here << false << false << true;
    QTest::newRow("after the interval, elsewhere, across midnight")
        << interval << false << elsewhere << false << true << true;
    QTest::newRow("twice the interval, same spot, across midnight")
        << 2 * interval << false << here << false << true << true;
}

void TstMouse::doubleClickOnSelfStudy()
{
    QFETCH(QPoint, shift);
    QFETCH(bool, starts);
    QFETCH(bool, midnight);
    Program p;
    p.pause();
    if (midnight)
        p.fx.clock.startOfDayMs = 24 * 3600 * 1000 - 100 - p.fx.clock.now();
    const QPoint selfStudy = pupil::screenPoint(p.main().BtnJishu);
    pupil::clickOnScreen(&p.main(), selfStudy);
    TF_Jishu &w = p.jishu();
    QVERIFY(w.isVisible());
    QCOMPARE(w.childAt(w.mapFromGlobal(selfStudy + shift)), w.BtnReset);
    secondClick(p, &w, selfStudy);

    QCOMPARE(w.BtnNext->isEnabled(), starts);
    QCOMPARE(w.BtnReset->isEnabled(), !starts);
    // Reset empties the mark box; an ignored click leaves the letter there.
    QCOMPARE(w.ST2->text(), starts ? QString() : QStringLiteral("C"));
    QCOMPARE(w.focusWidget(), starts ? static_cast<QWidget *>(w.BtnNext) : w.RG1->focusTarget());
}

// The keyboard works at once in a window that has just been shown.
void TstMouse::keyboardRightAfterShowing()
{
    Program p;
    p.pause();
    pupil::clickOnScreen(&p.main(), pupil::screenPoint(p.main().BtnJishu));
    p.pause();
    pupil::clickOnScreen(&p.jishu(), pupil::screenPoint(p.jishu().BtnClose));
    QVERIFY(p.main().isVisible());
    QApplication::setActiveWindow(&p.main());
    // Space presses the focused 自習 at once.
    p.main().BtnJishu->setFocus();
    pupil::key(&p.main(), Qt::Key_Space);
    QVERIFY(p.jishu().isVisible());
    QVERIFY(!p.main().isVisible());
    p.pause();
    pupil::clickOnScreen(&p.jishu(), pupil::screenPoint(p.jishu().BtnClose));
    QVERIFY(p.main().isVisible());
    QApplication::setActiveWindow(&p.main());
    pupil::key(&p.main(), Qt::Key_C, Qt::AltModifier);
    QCOMPARE(p.fx.exitStatus, std::optional<int>(0));
}

// A press that came too soon takes its drag and its release with it: holding
// the button and moving over the items of a list picks nothing, and the next
// press is a click again.
void TstMouse::dragAfterIgnoredPress()
{
    Program p;
    openPromptWithPick(p);
    TF_Jishu &w = p.jishu();
    // Shown again: Finish, then 自習 in the main window.
    pupil::clickOnScreen(&w, pupil::screenPoint(w.BtnClose));
    p.pause();
    pupil::clickOnScreen(&p.main(), pupil::screenPoint(p.main().BtnJishu));
    QVERIFY(w.isVisible());
    QCOMPARE(w.LB1->itemIndex(), 0);
    QWindow *window = w.windowHandle();
    auto at = [&](int row) {
        return w.mapFromGlobal(pupil::screenPoint(w.LB1->viewport(), w.LB1->visualItemRect(w.LB1->item(row)).center()));
    };
    QTest::mousePress(window, Qt::LeftButton, {}, at(1));
    p.pause();
    QTest::mouseMove(window, at(2));
    QTest::mouseMove(window, at(3));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(3));
    QCOMPARE(w.LB1->itemIndex(), 0);
    pupil::clickOnScreen(&w, pupil::screenPoint(w.LB1->viewport(), w.LB1->visualItemRect(w.LB1->item(2)).center()));
    QCOMPARE(w.LB1->itemIndex(), 2);
}

// Right and middle clicks on the controls of the self-study window while a
// prompt is open change nothing: no pick, no category, no button, no focus.
void TstMouse::otherButtonsInSelfStudy_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("direct"); // sent straight to the control
    QTest::addColumn<bool>("asDouble");
    for (const auto &[name, button] : {std::pair{"right", Qt::RightButton}, std::pair{"middle", Qt::MiddleButton}}) {
        for (const char *target : {"left list item 100", "right list item 10", "category 体積", "判定", "終了"})
            QTest::addRow("%s click on %s", name, target) << QString::fromUtf8(target) << int(button) << false << false;
        QTest::addRow("%s double click on left list item 100", name)
            << QStringLiteral("left list item 100") << int(button) << false << true;
        for (const char *target : {"left list item 100", "right list item 10", "category 体積", "終了"})
            QTest::addRow("%s click straight to %s", name, target)
                << QString::fromUtf8(target) << int(button) << true << false;
    }
}

void TstMouse::otherButtonsInSelfStudy()
{
    QFETCH(QString, target);
    QFETCH(int, button);
    QFETCH(bool, direct);
    QFETCH(bool, asDouble);
    Program p;
    openPromptWithPick(p);
    TF_Jishu &w = p.jishu();

    QWidget *control = nullptr;
    QPoint pos;
    if (target == "left list item 100") {
        control = w.LB1->viewport();
        pos = w.LB1->visualItemRect(w.LB1->item(2)).center();
    } else if (target == "right list item 10") {
        control = w.LB2->viewport();
        pos = w.LB2->visualItemRect(w.LB2->item(1)).center();
    } else if (target == "category 体積") {
        control = w.RG1->button(2);
        pos = QPoint(6, control->height() / 2);
    } else if (target == "判定") {
        control = w.BtnHantei;
    } else {
        control = w.BtnClose;
    }
    const auto b = static_cast<Qt::MouseButton>(button);
    if (direct)
        pupil::click(control, pos, b);
    else if (asDouble)
        pupil::doubleClickOnScreen(&w, pupil::screenPoint(control, pos), b);
    else
        pupil::clickOnScreen(&w, pupil::screenPoint(control, pos), b);

    QCOMPARE(w.LB1->itemIndex(), 0);
    QCOMPARE(w.LB2->itemIndex(), 3);
    QCOMPARE(w.RG1->itemIndex(), 0);
    QVERIFY(w.BtnHantei->isEnabled());
    QCOMPARE(w.LblMondaisu->text(), QStringLiteral("0"));
    QVERIFY(w.isVisible());
    QVERIFY(!p.main().isVisible());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // Straight to the control, Qt itself may already have moved the focus.
    if (!direct)
        QCOMPARE(w.focusWidget(), w.BtnHantei);
    // Judge still takes the pick made with the primary button.
    pupil::clickOnScreen(&w, pupil::screenPoint(w.BtnHantei));
    QCOMPARE(w.LblMondaisu->text(), QStringLiteral("1"));
}

// Right and middle clicks on the scroll bars: the drill length in the main
// window and the letter in the registration window stay, and no menu opens.
void TstMouse::otherButtonsOnScrollBars_data()
{
    QTest::addColumn<bool>("registration");
    QTest::addColumn<int>("part"); // 0 the left arrow, 1 the track right of the thumb, 2 the right arrow
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("direct");
    for (bool registration : {false, true})
        for (int part : {0, 1, 2})
            for (const auto &[name, button] :
                 {std::pair{"right", Qt::RightButton}, std::pair{"middle", Qt::MiddleButton}})
                for (bool direct : {false, true})
                    QTest::addRow("%s, part %d, %s click%s", registration ? "letter" : "length", part, name,
                                  direct ? " straight to it" : "")
                        << registration << part << int(button) << direct;
}

void TstMouse::otherButtonsOnScrollBars()
{
    QFETCH(bool, registration);
    QFETCH(int, part);
    QFETCH(int, button);
    QFETCH(bool, direct);
    Program p(registration ? "Z" : "C");
    QWidget *window = &p.main();
    QScrollBar *bar = p.main().UD1;
    if (registration) {
        p.pause();
        pupil::clickOnScreen(&p.main(), pupil::screenPoint(p.main().BtnJishu));
        window = &p.toroku();
        bar = p.toroku().SB1;
        QVERIFY(window->isVisible());
    }
    p.pause();
    bar->setValue((bar->minimum() + bar->maximum()) / 2); // room to move either way
    const int before = bar->value();
    const QString letter = registration ? p.toroku().ST1->text() : QString();
    const int x = part == 0 ? 4 : part == 1 ? bar->width() * 3 / 4 : bar->width() - 4;
    const QPoint pos(x, bar->height() / 2);
    const auto b = static_cast<Qt::MouseButton>(button);
    if (direct)
        pupil::click(bar, pos, b);
    else
        pupil::clickOnScreen(window, pupil::screenPoint(bar, pos), b);

    QCOMPARE(bar->value(), before);
    if (registration)
        QCOMPARE(p.toroku().ST1->text(), letter);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // The primary button still moves it.
    pupil::clickOnScreen(window, pupil::screenPoint(bar, pos));
    QVERIFY(bar->value() != before);
}

QTEST_MAIN(TstMouse)
#include "tst_mouse.moc"
