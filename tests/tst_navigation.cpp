// The three windows joined: the routing of 自習 by the identity file, 登録 on
// to the self-study window, every way back, and whole visits as a pupil makes
// them. What 終了 leaves behind is tst_jishu_window's.
#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "shell/application.h"
#include "support/fakes.h"
#include "support/program.h"
#include "support/pupil.h"

#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

struct Program : StartedProgram
{
    explicit Program(std::optional<QByteArray> data) : StartedProgram(data) { activate(main()); }
    static void activate(QWidget &w) { QApplication::setActiveWindow(&w); }

    // Which windows are on screen, e.g. "main", "jishu", "" for none.
    QString visible()
    {
        QStringList names;
        if (main().isVisible())
            names << "main";
        if (toroku().isVisible())
            names << "toroku";
        if (jishu().isVisible())
            names << "jishu";
        return names.join(',');
    }
};

} // namespace

class TstNavigation : public QObject
{
    Q_OBJECT
private slots:
    void typicalUse();
    void routing_data();
    void routing();
    void missingFileLeavesDrillRunning();
    void namedPipeRefusedAtOnce();
    void selfStudyDuringDrillPrompt_data();
    void selfStudyDuringDrillPrompt();
    void neverWithoutWindow();
    void showHandlerFailureOnTheWay();
};

// The pupil's first day, from start to "CLEAR!" in the drill and in a test.
void TstNavigation::typicalUse()
{
    Program p(QByteArray("Z"));
    QCOMPARE(p.visible(), QStringLiteral("main"));

    // The drill: length 20, 重さ長さ.
    pupil::reset(p.main());
    for (int i = 0; i < 20; ++i) {
        p.fx.clock.advance(3000);
        pupil::next(p.main());
    }
    QCOMPARE(p.main().PB1->value(), 20);
    p.fx.clock.advance(9000);
    pupil::next(p.main());
    QCOMPARE(p.main().ST1->text(), QStringLiteral("CLEAR!"));

    // Not registered yet: 自習 opens the registration window.
    pupil::selfStudy(p.main());
    QCOMPARE(p.visible(), QStringLiteral("toroku"));
    Program::activate(p.toroku());
    pupil::moveLetter(p.toroku(), 2);
    QCOMPARE(p.toroku().ST1->text(), QStringLiteral("C"));
    pupil::registerLetter(p.toroku());
    QCOMPARE(p.data(), QByteArray("C"));
    QCOMPARE(p.visible(), QStringLiteral("jishu"));
    QCOMPARE(p.jishu().ST2->text(), QStringLiteral("C"));
    Program::activate(p.jishu());

    // An area test without a miss.
    pupil::chooseCategory(p.jishu(), 1);
    pupil::reset(p.jishu());
    QCOMPARE(p.jishu().PB1->maximum(), 14);
    QCOMPARE(p.jishu().ST2->text(), QString()); // the letter leaves at Reset
    pupil::answerEveryPromptRight(p.jishu(), p.fx.clock, 2000,
                                  [&](int) { QCOMPARE(p.jishu().ST2->text(), QStringLiteral("○")); });
    QCOMPARE(p.fx.audio.count(RecordingAudio::Event::Play, QStringLiteral("MP1.wav")), 14);
    pupil::next(p.jishu());
    QCOMPARE(p.jishu().ST1->text(), QStringLiteral("CLEAR!"));
    // 7 May, student C (3), area (1): 3 x 37 + 7 x 11 + 1 x 25 = 213.
    QCOMPARE(p.fx.dialogs.messages(), QStringList{QStringLiteral("0713")});

    pupil::close(p.jishu());
    QCOMPARE(p.visible(), QStringLiteral("main"));
    QCOMPARE(p.main().ST1->text(), QStringLiteral("CLEAR!"));
    QVERIFY(p.fx.dialogs.errors().isEmpty());
    QCOMPARE(p.fx.clock.runningTimers(), 0);
}

void TstNavigation::routing_data()
{
    QTest::addColumn<std::optional<QByteArray>>("data");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");
    QTest::newRow("marker Z") << std::optional<QByteArray>("Z") << "toroku" << QString();
    QTest::newRow("Z CR LF") << std::optional<QByteArray>("Z\r\n") << "toroku" << QString();
    QTest::newRow("lower-case z") << std::optional<QByteArray>("z") << "jishu" << QString();
    QTest::newRow("Z space") << std::optional<QByteArray>("Z ") << "jishu" << QString();
    QTest::newRow("Z LF alone") << std::optional<QByteArray>("Z\n") << "jishu" << QString();
    QTest::newRow("empty file") << std::optional<QByteArray>("") << "jishu" << QString();
    QTest::newRow("letter C") << std::optional<QByteArray>("C") << "jishu" << QString();
    QTest::newRow("missing file") << std::optional<QByteArray>() << "main" << QStringLiteral("ﾌｧｲﾙが見つかりません.");
}

void TstNavigation::routing()
{
    QFETCH(std::optional<QByteArray>, data);
    QFETCH(QString, shown);
    QFETCH(QString, error);
    Program p(data);
    pupil::selfStudy(p.main());
    QCOMPARE(p.visible(), shown);
    QCOMPARE(p.fx.dialogs.errors(), error.isNull() ? QStringList() : QStringList{error});
    // Routing reads the file and writes nothing.
    QCOMPARE(p.fx.fileExists(QStringLiteral("Data.txt")), data.has_value());
    if (data)
        QCOMPARE(p.data(), *data);
    // No input box: the letter prompt never comes on these ways in.
    QCOMPARE(p.fx.dialogs.countOf(Box::Input), 0);
}

void TstNavigation::missingFileLeavesDrillRunning()
{
    Program p(std::nullopt);
    pupil::reset(p.main());
    pupil::next(p.main());
    p.fx.clock.advance(4000);
    pupil::selfStudy(p.main());
    QCOMPARE(p.visible(), QStringLiteral("main"));
    QCOMPARE(p.fx.dialogs.errors(), QStringList{QStringLiteral("ﾌｧｲﾙが見つかりません.")});
    // The limit still counts from the last press of 次.
    p.fx.clock.advance(5999);
    QVERIFY(p.main().ST1->text() != QStringLiteral("TIME UP"));
    p.fx.clock.advance(1);
    QCOMPARE(p.main().ST1->text(), QStringLiteral("TIME UP"));
}

// A named pipe in Data.txt's place is refused as a folder there is, at once:
// reading it would wait for a writer that never comes.
void TstNavigation::namedPipeRefusedAtOnce()
{
#if !defined(Q_OS_UNIX)
    QSKIP("Windows has no named pipes in its file system");
#else
    Program p(std::nullopt);
    const QString pipe = p.fx.path(QStringLiteral("Data.txt"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
    pupil::selfStudy(p.main());
    QCOMPARE(p.visible(), QStringLiteral("main"));
    QCOMPARE(p.fx.dialogs.errors(), QStringList{QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました.")});
    QVERIFY(QFileInfo::exists(pipe));
    QVERIFY(!QFileInfo(pipe).isFile());
#endif
}

void TstNavigation::selfStudyDuringDrillPrompt_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("shown");
    QTest::newRow("not registered") << QByteArray("Z") << "toroku";
    QTest::newRow("registered") << QByteArray("C") << "jishu";
}

// 自習 hides the main window, which stops the time limit; back again, the
// prompt waits for the next press, which continues the run.
void TstNavigation::selfStudyDuringDrillPrompt()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, shown);
    Program p(data);
    pupil::reset(p.main());
    pupil::next(p.main());
    const QString prompt = p.main().ST1->text();
    p.fx.clock.advance(5000);
    pupil::selfStudy(p.main());
    QCOMPARE(p.visible(), shown);
    p.fx.clock.advance(60000);
    QCOMPARE(p.main().ST1->text(), prompt);
    QCOMPARE(p.fx.audio.count(RecordingAudio::Event::Play, QStringLiteral("MP0.wav")), 0);
    if (shown == "toroku")
        p.toroku().close(); // its close box
    else
        pupil::close(p.jishu());
    QCOMPARE(p.visible(), QStringLiteral("main"));
    p.fx.clock.advance(60000);
    QCOMPARE(p.main().ST1->text(), prompt);
    QCOMPARE(p.fx.audio.count(RecordingAudio::Event::Play, QStringLiteral("MP0.wav")), 0);
    // The run goes on with a fresh ten seconds.
    QVERIFY(p.main().BtnNext->isEnabled());
    pupil::next(p.main());
    QCOMPARE(p.main().PB1->value(), 2);
    QVERIFY(p.main().ST1->text() != prompt);
    p.fx.clock.advance(9999);
    QVERIFY(p.main().ST1->text() != QStringLiteral("TIME UP"));
    p.fx.clock.advance(1);
    QCOMPARE(p.main().ST1->text(), QStringLiteral("TIME UP"));
    QCOMPARE(p.fx.audio.count(RecordingAudio::Event::Play, QStringLiteral("MP0.wav")), 1);
}

// Every way out of a window leaves a window on screen.
void TstNavigation::neverWithoutWindow()
{
    Program p(QByteArray("Z"));
    pupil::selfStudy(p.main());
    p.toroku().close(); // its close box
    QCOMPARE(p.visible(), QStringLiteral("main"));
    QCOMPARE(p.data(), QByteArray("Z"));

    pupil::selfStudy(p.main());
    pupil::registerLetter(p.toroku());
    QCOMPARE(p.visible(), QStringLiteral("jishu"));
    pupil::reset(p.jishu());
    pupil::next(p.jishu());
    p.jishu().close(); // a close request from the window system
    QCOMPARE(p.visible(), QStringLiteral("main"));
    QCOMPARE(p.fx.clock.runningTimers(), 0);
    QVERIFY(!p.fx.exitStatus.has_value());

    p.main().close();
    QCOMPARE(p.fx.exitStatus, std::optional<int>(0));
}

// A show handler that fails on the way to the self-study window shows its
// error once, and the pupil still arrives there, the main window hidden.
void TstNavigation::showHandlerFailureOnTheWay()
{
    Program p(QByteArray("C"));
    pupil::selfStudy(p.main());
    pupil::close(p.jishu()); // closes the cues: the next showing opens them again
    p.fx.removeFile(QStringLiteral("MP1.wav"));
    pupil::selfStudy(p.main());
    QCOMPARE(p.visible(), QStringLiteral("jishu"));
    QCOMPARE(p.fx.dialogs.errors().size(), 1);
    QCOMPARE(p.jishu().ST2->text(), QStringLiteral("C"));
    QVERIFY(!p.fx.audio.openFiles().contains(QStringLiteral("MP2.wav")));
}

QTEST_MAIN(TstNavigation)
#include "tst_navigation.moc"
