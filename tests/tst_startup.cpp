/*
 * Starts the whole program over fake services and checks it at two moments: right after the start,
 * and after the main window has been closed. Each test builds its own StartedProgram, so no window
 * or fake state passes from one run to the next. The closing test takes its rows from a data
 * function that pairs every way of closing with an idle program and with a drill under way.
 */
#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "platform/error.h"
#include "platform/sound/soundcue.h"
#include "shell/application.h"
#include "support/fakes.h"
#include "support/program.h"
#include "support/pupil.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

class TstStartup : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheMainWindowShows();
    void closingTheMainWindowEndsTheProgram_data();
    void closingTheMainWindowEndsTheProgram();
};

namespace {

// Qt promises no order for top-level widgets, so the result suits comparison only with an empty or
// one-element list.
QList<QWidget *> visibleWindows()
{
    QList<QWidget *> list;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            list << w;
    return list;
}

} // namespace

void TstStartup::onlyTheMainWindowShows()
{
    StartedProgram p(std::nullopt);
    Application &app = p.app;
    TestServices &fx = p.fx;
    QVERIFY(app.F_Main && app.F_Jishu && app.F_Toroku);
    QCOMPARE(visibleWindows(), QList<QWidget *>{app.F_Main.get()});
    QVERIFY(app.F_Jishu->isHidden());
    QVERIFY(app.F_Toroku->isHidden());
    QVERIFY(fx.dialogs.boxes.empty());
    // An exit with status 0 would fail here too, since the optional would then hold a value.
    QVERIFY(!fx.exitStatus);

    QWidget *main = app.F_Main.get();
    QCOMPARE(main->windowTitle(), QStringLiteral("ノルミトの練習（MADE BY ソラネコ塾）"));
    QCOMPARE(main->size(), QSize(632, 373));
    // Equal limits mean that the user cannot resize the window.
    QCOMPARE(main->minimumSize(), main->maximumSize());
    const Qt::WindowFlags flags = main->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Placed before the window system adds its frame: off by at most the
    // frame's width.
    const QPointF offCentre = QRectF(main->frameGeometry()).center() - QRectF(screen).center();
    // Half of this is the allowed offset, plus half a pixel for rounding: a frame adding 2 pixels
    // of width allows 1.5 sideways. QRectF above keeps the half pixels that QRect::center() would
    // drop.
    const QSize frame = main->frameGeometry().size() - main->size();
    QVERIFY2(qAbs(offCentre.x()) <= frame.width() / 2.0 + 0.5 && qAbs(offCentre.y()) <= frame.height() / 2.0 + 0.5,
             qPrintable(QStringLiteral("%1, %2 off the centre").arg(offCentre.x()).arg(offCentre.y())));

    // The three cues are open: the drill's and the self-study window's two.
    QCOMPARE(fx.audio.openFiles(),
             (QStringList{QStringLiteral("MP0.wav"), QStringLiteral("MP1.wav"), QStringLiteral("MP2.wav")}));
}

void TstStartup::closingTheMainWindowEndsTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("midDrill");
    // The test compares these strings, and one it does not know falls through to the plain close
    // request.
    for (const char *how : {"close button", "Alt+C", "close request"}) {
        QTest::addRow("%s, idle", how) << QString::fromLatin1(how) << false;
        QTest::addRow("%s, in the middle of a drill", how) << QString::fromLatin1(how) << true;
    }
}

void TstStartup::closingTheMainWindowEndsTheProgram()
{
    QFETCH(QString, how);
    QFETCH(bool, midDrill);
    StartedProgram p(std::nullopt);
    Application &app = p.app;
    TestServices &fx = p.fx;
    TF_Main *main = app.F_Main.get();
    // Qt fires a window's shortcuts only while it is active, so the Alt+C rows depend on this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(main));
    auto *ST1 = main->findChild<QLabel *>(QStringLiteral("ST1"));
    QVERIFY(ST1);
    if (midDrill) {
        pupil::reset(*main);
        pupil::next(*main);
        // Four seconds fall short of the drill's 10 s limit, so the window closes with the time
        // still running.
        fx.clock.advance(4000);
        QVERIFY(!ST1->text().isEmpty());
    }
    const QString prompt = ST1->text();
    const auto beeps = fx.audio.beeps();

    if (how == QLatin1String("close button"))
        pupil::close(*main);
    else if (how == QLatin1String("Alt+C"))
        pupil::key(main, Qt::Key_C, Qt::AltModifier);
    else
        main->close(); // what the close box and Alt+F4 send

    QCOMPARE(fx.exitStatus, std::optional<int>(0));
    QVERIFY(app.ended());
    QVERIFY(visibleWindows().isEmpty());
    // No question and no step of the drill on the way out.
    QVERIFY(fx.dialogs.boxes.empty());
    QCOMPARE(fx.audio.beeps(), beeps);
    // Reading the label here relies on closing to hide the window, not delete it.
    QCOMPARE(ST1->text(), prompt);
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
