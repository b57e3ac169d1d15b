// A machine without a sound device, through the real sound path: the sound
// server the program would use does not exist. Start-up says so for each
// window that opens its sounds, and the drill and the test go on silently,
// each sound that would play being reported.
#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "platform/sound/audio.h"
#include "platform/real_services.h"
#include "support/program.h"
#include "support/pupil.h"
#include "support/soundfailures.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QMediaDevices>
#include <QProgressBar>
#include <QtTest>

class TstNoSound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startAndPlayWithoutDevice();
};

void TstNoSound::initTestCase()
{
    QVERIFY2(QMediaDevices::defaultAudioOutput().isNull(), "a sound device is there after all");
}

void TstNoSound::startAndPlayWithoutDevice()
{
    const QString noDevice = errorbox::noDevice;
    const QString notOpen = errorbox::cueNotOpen;
    const auto audio = makeSystemAudioOutput();
    StartedProgram p("C", [&](TestServices &fx) { fx.services().audio = audio.get(); });
    TestServices &fx = p.fx;
    Application &app = p.app;
    // The main window's time-up sound, then the self-study window's sounds.
    QCOMPARE(fx.dialogs.errors(), (QStringList{noDevice, noDevice}));
    QVERIFY(app.F_Main->isVisible());

    // A drill time-up: the answer is shown, the missing sound reported.
    TF_Main &main = *app.F_Main;
    pupil::reset(main);
    pupil::next(main);
    fx.clock.advance(10000);
    QCOMPARE(main.ST1->text(), QStringLiteral("TIME UP"));
    QVERIFY(!main.ST3->text().isEmpty());
    QCOMPARE(fx.dialogs.errors().size(), 3);
    QCOMPARE(fx.dialogs.errors().back(), notOpen);

    // A right answer in a test: marked, counted, and the sound reported.
    pupil::selfStudy(main);
    TF_Jishu &jishu = *app.F_Jishu;
    QVERIFY(jishu.isVisible());
    QCOMPARE(fx.dialogs.errors().size(), 3);
    pupil::reset(jishu);
    pupil::next(jishu);
    pupil::answer(jishu, true);
    QCOMPARE(jishu.ST2->text(), QStringLiteral("○"));
    QCOMPARE(jishu.PB1->value(), 1);
    QCOMPARE(fx.dialogs.errors().size(), 4);
    QCOMPARE(fx.dialogs.errors().back(), notOpen);

    // 終了 closes the sounds; the next showing tries to open them again.
    pupil::close(jishu);
    pupil::selfStudy(main);
    QVERIFY(jishu.isVisible());
    QCOMPARE(fx.dialogs.errors().size(), 5);
    QCOMPARE(fx.dialogs.errors().back(), noDevice);
}

int main(int argc, char **argv)
{
    // A sound server address where nothing listens: the sound system finds no
    // device, as on a machine without one.
    const QString nowhere
        = QDir::temp().filePath(QStringLiteral("norumito-no-sound-server-%1").arg(QCoreApplication::applicationPid()));
    qputenv("PULSE_SERVER", QByteArray("unix:") + QFile::encodeName(nowhere));
    qputenv("PULSE_CLIENTCONFIG", "/dev/null");
    QApplication app(argc, argv);
    TstNoSound test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nosound.moc"
