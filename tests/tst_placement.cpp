// Where the windows first appear, where they go when the screen changes size,
// and how wide the boxes are for their captions.

#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "platform/boxplace.h"
#include "platform/form.h"
#include "platform/real_services.h"
#include "support/program.h"
#include "support/pupil.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

namespace {

const QString letterPrompt = QStringLiteral("生徒番号のアルファベットを半角大文字で入力してください");

QPointF offCentre(const QWidget *w)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return QRectF(w->frameGeometry()).center() - QRectF(area).center();
}

// The screen changes size, as a tablet turned or a browser window resized
// tells Qt; the screen's old size comes back when the test ends.
class ScreenChange
{
public:
    ScreenChange()
        : m_screen(QGuiApplication::primaryScreen()),
          m_geometry(m_screen->geometry()),
          m_available(m_screen->availableGeometry())
    {}
    ~ScreenChange() { to(m_geometry, m_available); }
    void to(const QRect &geometry, const QRect &available)
    {
        QWindowSystemInterface::handleScreenGeometryChange(m_screen, geometry, available);
        QWindowSystemInterface::flushWindowSystemEvents();
    }

private:
    QScreen *m_screen;
    QRect m_geometry;
    QRect m_available;
};

} // namespace

class TstPlacement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstShowingCentresFrameAndAll_data();
    void firstShowingCentresFrameAndAll();
    void laterShowingsKeepThePlace();
    void screenChangeKeepsWindowsOnScreen_data();
    void screenChangeKeepsWindowsOnScreen();
    void hiddenWindowFollowsTheScreen();
    void windowPlaceKeepsTitleBarOnScreen_data();
    void windowPlaceKeepsTitleBarOnScreen();
    void windowLargerThanScreenOpensAtItsTopLeft_data();
    void windowLargerThanScreenOpensAtItsTopLeft();
    void boxesFitTheirCaption_data();
    void boxesFitTheirCaption();
    void wideBoxKeepsItsSize();
    void boxPlaceKeepsLineInSight_data();
    void boxPlaceKeepsLineInSight();
    void selfStudyBoxesLeaveAnswerInSight_data();
    void selfStudyBoxesLeaveAnswerInSight();
};

void TstPlacement::initTestCase()
{
    QApplication::setApplicationName(programTitle());
}

void TstPlacement::firstShowingCentresFrameAndAll_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "F_Main";
    QTest::newRow("self-study window") << "F_Jishu";
    QTest::newRow("registration window") << "F_Toroku";
}

void TstPlacement::firstShowingCentresFrameAndAll()
{
    QFETCH(QString, window);
    StartedProgram p("C");
    Application &app = p.app;
    QWidget *w = app.F_Main.get();
    if (window == QLatin1String("F_Jishu")) {
        app.F_Jishu->showForm();
        w = app.F_Jishu.get();
    } else if (window == QLatin1String("F_Toroku")) {
        app.F_Toroku->showForm();
        w = app.F_Toroku.get();
    }
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The window system framed the window; the frame is part of what is centred.
    QVERIFY(w->frameGeometry().size() != w->size());
    const QPointF off = offCentre(w);
    QVERIFY2(qAbs(off.x()) <= 0.5 && qAbs(off.y()) <= 0.5,
             qPrintable(QStringLiteral("%1, %2 off the centre").arg(off.x()).arg(off.y())));
}

void TstPlacement::laterShowingsKeepThePlace()
{
    StartedProgram p("C");
    Application &app = p.app;
    TF_Jishu &w = *app.F_Jishu;
    w.showForm();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint moved = w.pos() + QPoint(-120, 45);
    w.move(moved); // the pupil drags it
    QTRY_COMPARE(w.pos(), moved);
    pupil::close(w);
    QVERIFY(w.isHidden());
    pupil::selfStudy(*app.F_Main);
    QVERIFY(w.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.pos(), moved);
}

void TstPlacement::screenChangeKeepsWindowsOnScreen_data()
{
    QTest::addColumn<QPoint>("dragged"); // by the pupil before the change
    QTest::addColumn<QRect>("screen"); // the new screen, all of it available
    QTest::addColumn<bool>("placedAgain"); // or left where it was
    // A landscape tablet turned upright, and back; a browser window resized.
    QTest::newRow("centred, turned upright: centred again") << QPoint() << QRect(0, 0, 768, 1024) << true;
    QTest::newRow("centred, screen grown: centred again") << QPoint() << QRect(0, 0, 1366, 900) << true;
    QTest::newRow("centred, screen smaller than the window: title bar on it")
        << QPoint() << QRect(0, 0, 300, 200) << true;
    QTest::newRow("moved, still on the grown screen: stays") << QPoint(-40, 30) << QRect(0, 0, 1366, 900) << false;
    QTest::newRow("moved, no longer on the screen: placed again") << QPoint(200, 100) << QRect(0, 0, 640, 480) << true;
}

// A window follows a screen that changes size: still centred (not moved by
// the pupil), or no longer wholly on the screen, it is placed as at its first
// showing on the new screen; moved by the pupil and still on it, it stays.
void TstPlacement::screenChangeKeepsWindowsOnScreen()
{
    QFETCH(QPoint, dragged);
    QFETCH(QRect, screen);
    QFETCH(bool, placedAgain);
    StartedProgram p("C");
    TF_Main &w = *p.app.F_Main;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY(qAbs(offCentre(&w).x()) <= 0.5 && qAbs(offCentre(&w).y()) <= 0.5);
    const QPoint moved = w.pos() + dragged;
    if (!dragged.isNull()) {
        w.move(moved); // the pupil drags it
        QTRY_COMPARE(w.pos(), moved);
    }
    ScreenChange change;
    change.to(screen, screen);
    const QPoint expected = placedAgain ? windowPlace(w.frameGeometry().size(), screen) : moved;
    QTRY_COMPARE(w.frameGeometry().topLeft(), expected);
    // The title bar's left end, by which it is moved, is on the screen.
    QVERIFY(screen.contains(w.frameGeometry().topLeft()));
}

// A window hidden while the screen changes is where the rule puts it when it
// is shown again, not off the screen it left.
void TstPlacement::hiddenWindowFollowsTheScreen()
{
    StartedProgram p("C");
    Application &app = p.app;
    TF_Jishu &w = *app.F_Jishu;
    w.showForm();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    pupil::close(w);
    QVERIFY(w.isHidden());
    ScreenChange change;
    const QRect upright(0, 0, 768, 1024);
    change.to(upright, upright);
    pupil::selfStudy(*app.F_Main);
    QVERIFY(w.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.frameGeometry().topLeft(), windowPlace(w.frameGeometry().size(), upright));
}

void TstPlacement::windowPlaceKeepsTitleBarOnScreen_data()
{
    QTest::addColumn<QSize>("window"); // frame included
    QTest::addColumn<QRect>("screen"); // available area
    QTest::addColumn<QPoint>("expected");
    const QRect desktop(0, 0, 1280, 800);
    // Below a panel 32 high along the top of the screen.
    const QRect belowPanel(0, 32, 1280, 768);
    QTest::newRow("fits: centred") << QSize(640, 400) << desktop << QPoint(320, 200);
    QTest::newRow("fits below a panel: centred in what is left") << QSize(640, 400) << belowPanel << QPoint(320, 216);
    QTest::newRow("exactly the screen") << QSize(1280, 800) << desktop << QPoint(0, 0);
    // The main and self-study windows at 2.5 times on 1280x800.
    QTest::newRow("wider and taller: top-left") << QSize(1580, 933) << desktop << QPoint(0, 0);
    QTest::newRow("wider and taller, below a panel") << QSize(1580, 933) << belowPanel << QPoint(0, 32);
    QTest::newRow("wider only: at the left, centred down") << QSize(1400, 400) << desktop << QPoint(0, 200);
    QTest::newRow("taller only: at the top, centred across") << QSize(640, 900) << belowPanel << QPoint(320, 32);
    QTest::newRow("one column too wide") << QSize(1281, 400) << desktop << QPoint(0, 200);
    // A second screen to the left of the first.
    QTest::newRow("screen left of the origin") << QSize(1580, 933) << QRect(-1280, 0, 1280, 800) << QPoint(-1280, 0);
}

// A window opens centred on the screen; one that is larger than the screen
// opens with its frame's top-left corner at the screen's, so that its title
// bar and left side can be reached rather than hang off the top and left.
void TstPlacement::windowPlaceKeepsTitleBarOnScreen()
{
    QFETCH(QSize, window);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    const QPoint place = windowPlace(window, screen);
    QCOMPARE(place, expected);
    QVERIFY(screen.contains(place));
}

void TstPlacement::windowLargerThanScreenOpensAtItsTopLeft_data()
{
    QTest::addColumn<int>("wider"); // than the screen's available area
    QTest::addColumn<int>("taller");
    QTest::newRow("wider and taller") << 300 << 200;
    QTest::newRow("wider only") << 300 << -200;
    QTest::newRow("taller only") << -300 << 200;
}

// A window larger than the screen, as the windows are on a magnified screen:
// its first showing puts the frame's top-left on the screen, not off it.
void TstPlacement::windowLargerThanScreenOpensAtItsTopLeft()
{
    QFETCH(int, wider);
    QFETCH(int, taller);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    TestServices fx;
    Form w(fx.services(), QStringLiteral("大きな窓"), area.width() + wider, area.height() + taller,
           Form::TitleButtons::CloseBox);
    w.showForm();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.frameGeometry().size() != w.size());
    // Across and down, each way either at the screen's edge or centred.
    const QSize outer = w.frameGeometry().size();
    const QPoint expected(wider > 0 ? area.left() : area.left() + (area.width() - outer.width()) / 2,
                          taller > 0 ? area.top() : area.top() + (area.height() - outer.height()) / 2);
    QTRY_COMPARE(w.frameGeometry().topLeft(), expected);
    // The top-left corner, where the title bar starts, is on the screen.
    QVERIFY(area.contains(w.frameGeometry().topLeft()));
}

void TstPlacement::boxesFitTheirCaption_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("completion message") << "message"
                                        << "0713";
    QTest::newRow("memorise message") << "message"
                                      << "10秒間覚えてください";
    QTest::newRow("error box, short text") << "error"
                                           << "'' は整数ではありません.";
    QTest::newRow("letter prompt") << "input" << letterPrompt;
    QTest::newRow("input box, short prompt") << "input"
                                             << "A?";
}

// Each box is at least as wide as its caption needs in a title bar; the
// letter prompt has an empty caption, which shows the program's name.
void TstPlacement::boxesFitTheirCaption()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    std::unique_ptr<QDialog> box;
    QString shownCaption = programTitle();
    if (kind == QLatin1String("message"))
        box = makeMessageBox(QMessageBox::NoIcon, text, nullptr);
    else if (kind == QLatin1String("error"))
        box = makeMessageBox(QMessageBox::Critical, text, nullptr);
    else
        box = makeInputBox(QString(), text, QString(), nullptr);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    if (kind != QLatin1String("input"))
        QCOMPARE(box->windowTitle(), programTitle());
    QVERIFY(box->windowTitle().isEmpty() == (kind == QLatin1String("input")));
    QVERIFY2(
        box->width() >= captionWidth(shownCaption),
        qPrintable(QStringLiteral("%1 wide, the caption needs %2").arg(box->width()).arg(captionWidth(shownCaption))));
    // The caption needs more than the text of the caption alone.
    QFont bold = QApplication::font();
    bold.setBold(true);
    QVERIFY(captionWidth(shownCaption) > QFontMetrics(bold).horizontalAdvance(shownCaption));
    // The text and the one button are still there as given.
    bool textFound = false;
    for (QLabel *label : box->findChildren<QLabel *>())
        textFound = textFound || label->text() == text;
    QVERIFY(textFound);
}

// A box whose text is wider than its caption keeps the size its text gives it.
void TstPlacement::wideBoxKeepsItsSize()
{
    const QString text = QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません. ") + letterPrompt;
    auto box = makeMessageBox(QMessageBox::Critical, text, nullptr);
    QMessageBox plain(QMessageBox::Critical, programTitle(), text, QMessageBox::Ok);
    box->show();
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QVERIFY(plain.width() > captionWidth(programTitle()));
    QCOMPARE(box->size(), plain.size());
    const auto buttons = box->findChild<QDialogButtonBox *>()->buttons();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->geometry(), plain.findChild<QDialogButtonBox *>()->buttons().first()->geometry());
}

void TstPlacement::boxPlaceKeepsLineInSight_data()
{
    QTest::addColumn<QRect>("window"); // frame, on a 1280x800 screen
    QTest::addColumn<int>("keepBottom");
    QTest::addColumn<QPoint>("expected");
    // A box of 300x120. Centred on the window, 8 below the kept line.
    QTest::newRow("room below") << QRect(324, 200, 632, 400) << 380 << QPoint(490, 389);
    // The box just fits: its foot on the screen's last line.
    QTest::newRow("room below, just") << QRect(324, 200, 632, 400) << 671 << QPoint(490, 680);
    QTest::newRow("no room below: right of the window") << QRect(100, 500, 632, 300) << 680 << QPoint(740, 500);
    QTest::newRow("no room below or right: left") << QRect(640, 500, 632, 300) << 680 << QPoint(332, 500);
    QTest::newRow("beside, kept on the screen") << QRect(100, 700, 632, 300) << 720 << QPoint(740, 680);
    // Nowhere free: at the screen's foot, on the screen.
    QTest::newRow("window fills the screen") << QRect(0, 0, 1280, 800) << 700 << QPoint(490, 680);
    QTest::newRow("window off the screen's left edge") << QRect(-400, 0, 632, 800) << 750 << QPoint(240, 0);
}

// The box never covers the window above the kept line when the screen has room
// anywhere for it, and never leaves the screen.
void TstPlacement::boxPlaceKeepsLineInSight()
{
    QFETCH(QRect, window);
    QFETCH(int, keepBottom);
    QFETCH(QPoint, expected);
    const QRect screen(0, 0, 1280, 800);
    const QSize box(300, 120);
    const QPoint place = boxPlace(box, window, keepBottom, screen);
    QCOMPARE(place, expected);
    QVERIFY(screen.contains(QRect(place, box)));
}

void TstPlacement::selfStudyBoxesLeaveAnswerInSight_data()
{
    QTest::addColumn<bool>("timeUp");
    QTest::newRow("memorise box after a wrong answer") << false;
    QTest::newRow("memorise box after a time-up") << true;
}

// The memorise box asks the pupil to learn the answer the window shows: with
// the program's real boxes it opens below the answer, leaving the prompt and
// the answer in sight, and inside the screen.
void TstPlacement::selfStudyBoxesLeaveAnswerInSight()
{
    QFETCH(bool, timeUp);
    std::unique_ptr<Dialogs> boxes;
    StartedProgram p("C", [&boxes](TestServices &fx) {
        boxes = makeQtDialogs(fx.clock);
        fx.services().dialogs = boxes.get();
    });
    TF_Jishu &w = p.jishu();
    w.showForm();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    pupil::reset(w);
    pupil::next(w);

    QRect boxFrame;
    QString boxText;
    // Looks at the box once it is open, then closes it.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        watcher.stop();
        if (QTest::qWaitForWindowExposed(box)) {
            boxFrame = box->frameGeometry();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                boxText = label->text();
        }
        p.fx.clock.advance(QApplication::doubleClickInterval());
        box->close();
    });
    watcher.start(0);
    if (timeUp)
        p.fx.clock.advance(7000);
    else
        pupil::answer(w, false);

    QCOMPARE(boxText, QStringLiteral("10秒間覚えてください"));
    QVERIFY(!w.ST3->text().isEmpty());
    const QRect answer(w.ST3->mapToGlobal(QPoint(0, 0)), w.ST3->size());
    const QRect prompt(w.ST1->mapToGlobal(QPoint(0, 0)), w.ST1->size());
    QVERIFY2(boxFrame.top() > answer.bottom(),
             qPrintable(QStringLiteral("the box's frame starts at %1, the answer ends at %2")
                            .arg(boxFrame.top())
                            .arg(answer.bottom())));
    QVERIFY(!boxFrame.intersects(prompt));
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(boxFrame));
}

QTEST_MAIN(TstPlacement)
#include "tst_placement.moc"
