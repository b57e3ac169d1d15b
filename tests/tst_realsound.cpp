// The shipped sound files through the system's real sound output: Qt
// Multimedia on Linux, the Media Control Interface on Windows (run under Wine,
// which plays to the same sound server). test.sh starts a sound server with a
// null output for this; without one the test is skipped.
#include "platform/error.h"
#include "platform/sound/audio.h"
#include "platform/real_services.h"
#include "platform/sound/soundcue.h"
#include "support/raised.h"
#include "support/soundfailures.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#if !defined(Q_OS_WIN)
#include <QAudioDevice>
#include <QMediaDevices>
#endif

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

class TstRealSound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void shippedFilePlaysToItsEnd_data();
    void shippedFilePlaysToItsEnd();
    void cuePlayedAgainGoesOn();
    void refusedFiles_data();
    void refusedFiles();
};

void TstRealSound::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        // test.sh always starts one, and then a missing server is a failure.
        if (!qEnvironmentVariableIsEmpty("NORUMITO_REQUIRE_SOUND"))
            QFAIL("NORUMITO_REQUIRE_SOUND is set but no sound server was started");
        QSKIP("no sound server for this run (./test.sh starts one)");
    }
#if !defined(Q_OS_WIN)
    QVERIFY2(!QMediaDevices::defaultAudioOutput().isNull(), "the sound server offers no output device");
#endif
}

void TstRealSound::shippedFilePlaysToItsEnd_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("time-up") << "MP0.wav";
    QTest::newRow("correct answer") << "MP1.wav";
    QTest::newRow("wrong answer") << "MP2.wav";
}

void TstRealSound::shippedFilePlaysToItsEnd()
{
    QFETCH(QString, file);
    auto audio = makeSystemAudioOutput();
    const QString path = QDir(QStringLiteral(NORUMITO_SOUND_DIR)).filePath(file);
    std::unique_ptr<AudioClip> clip;
    try {
        clip = audio->open(path);
    } catch (const AppError &e) {
        QFAIL(qPrintable(e.text()));
    }
    QVERIFY(clip);
    clip->play();
    // Loading is asynchronous: the sound starts once the file is decoded...
    QTRY_VERIFY_WITH_TIMEOUT(clip->isPlaying(), 5000);
    // ...and stops by itself at its end (each file is under two seconds).
    QTRY_VERIFY_WITH_TIMEOUT(!clip->isPlaying(), 5000);
}

namespace {

// The sound server's events as `pactl subscribe` reports them. A sound that
// is started over opens a new playback stream on the server.
class ServerEvents
{
public:
    ~ServerEvents()
    {
        m_watch.kill();
        m_watch.waitForFinished(5000);
    }
    bool start()
    {
        m_watch.start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
        return m_watch.waitForStarted(5000) && sync();
    }
    // Runs one more client of the server and waits until its end is
    // reported: by then every event before it has been read. Right after the
    // start the subscription may not be in place yet: then it tries again.
    bool sync()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const qsizetype before = count(QStringLiteral("'remove' on client"));
            QProcess client;
            client.start(QStringLiteral("pactl"), {QStringLiteral("info")});
            if (!client.waitForFinished(5000) || client.exitCode() != 0)
                return false;
            if (QTest::qWaitFor(
                    [&] {
                        m_seen += QString::fromUtf8(m_watch.readAllStandardOutput());
                        return count(QStringLiteral("'remove' on client")) > before;
                    },
                    500))
                return true;
        }
        return false;
    }
    qsizetype streamsOpened() const { return count(QStringLiteral("'new' on sink-input")); }

private:
    qsizetype count(const QString &event) const { return m_seen.count(event); }
    QProcess m_watch;
    QString m_seen;
};

} // namespace

// A cue played again while it is still playing goes on from where it is: the
// time-up sound is heard once, to its end, not started over.
void TstRealSound::cuePlayedAgainGoesOn()
{
#if defined(Q_OS_WIN)
    QSKIP("the sound server's events are read with pactl, a Linux program the Windows build cannot start");
#endif
    auto audio = makeSystemAudioOutput();
    std::unique_ptr<AudioClip> clip;
    try {
        clip = audio->open(QDir(QStringLiteral(NORUMITO_SOUND_DIR)).filePath(QStringLiteral("MP0.wav")));
    } catch (const AppError &e) {
        QFAIL(qPrintable(e.text()));
    }
    ServerEvents server;
    QVERIFY2(server.start(), "pactl subscribe does not run");
    clip->play();
    QTRY_VERIFY_WITH_TIMEOUT(clip->isPlaying(), 5000);
    clip->play();
    QVERIFY(clip->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(!clip->isPlaying(), 5000);
    QVERIFY(server.sync());
    QCOMPARE(server.streamsOpened(), 1);
    // Once it has ended, playing it again starts it anew.
    clip->play();
    QTRY_VERIFY_WITH_TIMEOUT(clip->isPlaying(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!clip->isPlaying(), 5000);
    QVERIFY(server.sync());
    QCOMPARE(server.streamsOpened(), 2);
}

void TstRealSound::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("make"); // "file", "folder", "pipe", or "" for nothing
    QTest::addColumn<QString>("text");
    QTest::newRow("missing file") << QByteArray() << "" << mediaerror::fileNotFound;
    QTest::newRow("text file") << QByteArray("not a sound\n") << "file" << mediaerror::badFile;
    QTest::newRow("RIFF without data") << QByteArray("RIFF\x04\0\0\0WAVE", 12) << "file" << mediaerror::badFile;
    QTest::newRow("folder") << QByteArray() << "folder" << mediaerror::fileNotFound;
    // Refused without opening it: the open would wait for a writer.
    QTest::newRow("named pipe") << QByteArray() << "pipe" << mediaerror::fileNotFound;
}

void TstRealSound::refusedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, make);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MP9.wav"));
    if (make == QLatin1String("file")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    } else if (make == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("MP9.wav")));
    } else if (make == QLatin1String("pipe")) {
#if defined(Q_OS_UNIX)
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
#else
        QSKIP("Windows has no named pipes in its file system");
#endif
    }
    auto audio = makeSystemAudioOutput();
    QCOMPARE(errorOf([&] { audio->open(path); }), text);
}

QTEST_MAIN(TstRealSound)
#include "tst_realsound.moc"
