// The three windows joined: the routing of 自習 by the identity file, 登録 on
// to the self-study window, 終了 back, and whole visits as a pupil makes them.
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

    void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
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
    void selfStudyDuringDrillPrompt_data();
    void selfStudyDuringDrillPrompt();
    void finishBringsMainBackAsLeft_data();
    void finishBringsMainBackAsLeft();
    void neverWithoutWindow();
    void showHandlerFailureOnTheWay();
};

// The pupil's first day, from start to "CLEAR!" in the drill and in a test.
void TstNavigation::typicalUse()
{
    Program p(QByteArray("Z"));
    QCOMPARE(p.visible(), QStringLiteral("main"));

    // The drill: length 20, 重さ長さ.
    p.click(p.main().BtnReset);
    for (int i = 0; i < 20; ++i) {
        p.fx.clock.advance(3000);
        p.click(p.main().BtnNext);
    }
    QCOMPARE(p.main().PB1->value(), 20);
    p.fx.clock.advance(9000);
    p.click(p.main().BtnNext);
    QCOMPARE(p.main().ST1->text(), QStringLiteral("CLEAR!"));

    // Not registered yet: 自習 opens the registration window.
    p.click(p.main().BtnJishu);
    QCOMPARE(p.visible(), QStringLiteral("toroku"));
    Program::activate(p.toroku());
    QTest::keyClick(p.toroku().SB1, Qt::Key_Right);
    QTest::keyClick(p.toroku().SB1, Qt::Key_Right);
    QCOMPARE(p.toroku().ST1->text(), QStringLiteral("C"));
    p.click(p.toroku().Btn1);
    QCOMPARE(p.data(), QByteArray("C"));
    QCOMPARE(p.visible(), QStringLiteral("jishu"));
    QCOMPARE(p.jishu().ST2->text(), QStringLiteral("C"));
    Program::activate(p.jishu());

    // An area test without a miss.
    clickCategory(p.jishu().RG1, 1);
    p.click(p.jishu().BtnReset);
    QCOMPARE(p.jishu().PB1->maximum(), 14);
    QCOMPARE(p.jishu().ST2->text(), QString()); // the letter leaves at Reset
    answerEveryPromptRight(p.jishu(), p.fx.clock, 2000,
                           [&](int) { QCOMPARE(p.jishu().ST2->text(), QStringLiteral("○")); });
    QCOMPARE(p.fx.audio.count(RecordingAudio::Event::Play, QStringLiteral("MP1.wav")), 14);
    p.click(p.jishu().BtnNext);
    QCOMPARE(p.jishu().ST1->text(), QStringLiteral("CLEAR!"));
    // 7 May, student C (3), area (1): 3 x 37 + 7 x 11 + 1 x 25 = 213.
    QCOMPARE(p.fx.dialogs.messages(), QStringList{QStringLiteral("0713")});

    p.click(p.jishu().BtnClose);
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
    p.click(p.main().BtnJishu);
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
    p.click(p.main().BtnReset);
    p.click(p.main().BtnNext);
    p.fx.clock.advance(4000);
    p.click(p.main().BtnJishu);
    QCOMPARE(p.visible(), QStringLiteral("main"));
    QCOMPARE(p.fx.dialogs.errors(), QStringList{QStringLiteral("ﾌｧｲﾙが見つかりません.")});
    // The limit still counts from the last press of 次.
    p.fx.clock.advance(5999);
    QVERIFY(p.main().ST1->text() != QStringLiteral("TIME UP"));
    p.fx.clock.advance(1);
    QCOMPARE(p.main().ST1->text(), QStringLiteral("TIME UP"));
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
    p.click(p.main().BtnReset);
    p.click(p.main().BtnNext);
    const QString prompt = p.main().ST1->text();
    p.fx.clock.advance(5000);
    p.click(p.main().BtnJishu);
    QCOMPARE(p.visible(), shown);
    p.fx.clock.advance(60000);
    QCOMPARE(p.main().ST1->text(), prompt);
    QCOMPARE(p.fx.audio.count(RecordingAudio::Event::Play, QStringLiteral("MP0.wav")), 0);
    if (shown == "toroku")
        p.toroku().close(); // its close box
    else
        p.click(p.jishu().BtnClose);
    QCOMPARE(p.visible(), QStringLiteral("main"));
    p.fx.clock.advance(60000);
    QCOMPARE(p.main().ST1->text(), prompt);
    QCOMPARE(p.fx.audio.count(RecordingAudio::Event::Play, QStringLiteral("MP0.wav")), 0);
    // The run goes on with a fresh ten seconds.
    QVERIFY(p.main().BtnNext->isEnabled());
    p.click(p.main().BtnNext);
    QCOMPARE(p.main().PB1->value(), 2);
    QVERIFY(p.main().ST1->text() != prompt);
    p.fx.clock.advance(9999);
    QVERIFY(p.main().ST1->text() != QStringLiteral("TIME UP"));
    p.fx.clock.advance(1);
    QCOMPARE(p.main().ST1->text(), QStringLiteral("TIME UP"));
    QCOMPARE(p.fx.audio.count(RecordingAudio::Event::Play, QStringLiteral("MP0.wav")), 1);
}

void TstNavigation::finishBringsMainBackAsLeft_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("終了") << "終了";
    QTest::newRow("close request") << "close request";
}

void TstNavigation::finishBringsMainBackAsLeft()
{
    QFETCH(QString, how);
    Program p(QByteArray("B"));
    // Length 12, 体積, two prompts into a run.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(p.main().UD1, Qt::Key_Left);
    p.click(p.main().RG1->button(2));
    p.click(p.main().BtnReset);
    p.click(p.main().BtnNext);
    p.click(p.main().BtnNext);
    const QString prompt = p.main().ST1->text();

    p.click(p.main().BtnJishu);
    Program::activate(p.jishu());
    QCOMPARE(p.jishu().ST2->text(), QStringLiteral("B"));
    p.click(p.jishu().BtnReset);
    p.click(p.jishu().BtnNext);
    if (how == "終了")
        p.click(p.jishu().BtnClose);
    else
        p.jishu().close(); // from the window system
    QVERIFY(!p.fx.exitStatus.has_value());

    QCOMPARE(p.visible(), QStringLiteral("main"));
    QCOMPARE(p.main().ST2->text(), QStringLiteral("12"));
    QCOMPARE(p.main().RG1->itemIndex(), 2);
    QCOMPARE(p.main().PB1->maximum(), 12);
    QCOMPARE(p.main().PB1->value(), 2);
    QCOMPARE(p.main().ST1->text(), prompt);
    // The self-study window's countdown stopped with it.
    QCOMPARE(p.fx.clock.runningTimers(), 0);

    // A second visit starts idle, with the letter back in the mark box.
    p.click(p.main().BtnJishu);
    QCOMPARE(p.jishu().ST2->text(), QStringLiteral("B"));
    QCOMPARE(p.jishu().ST1->text(), QString());
    QVERIFY(p.jishu().BtnReset->isEnabled());
    QVERIFY(!p.jishu().BtnNext->isEnabled());
}

// Every way out of a window leaves a window on screen.
void TstNavigation::neverWithoutWindow()
{
    Program p(QByteArray("Z"));
    p.click(p.main().BtnJishu);
    p.toroku().close(); // its close box
    QCOMPARE(p.visible(), QStringLiteral("main"));
    QCOMPARE(p.data(), QByteArray("Z"));

    p.click(p.main().BtnJishu);
    p.click(p.toroku().Btn1);
    QCOMPARE(p.visible(), QStringLiteral("jishu"));
    p.click(p.jishu().BtnReset);
    p.click(p.jishu().BtnNext);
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
    p.click(p.main().BtnJishu);
    p.click(p.jishu().BtnClose); // closes the cues: the next showing opens them again
    p.fx.removeFile(QStringLiteral("MP1.wav"));
    p.click(p.main().BtnJishu);
    QCOMPARE(p.visible(), QStringLiteral("jishu"));
    QCOMPARE(p.fx.dialogs.errors().size(), 1);
    QCOMPARE(p.jishu().ST2->text(), QStringLiteral("C"));
    QVERIFY(!p.fx.audio.openFiles().contains(QStringLiteral("MP2.wav")));
}

QTEST_MAIN(TstNavigation)
#include "tst_navigation.moc"
