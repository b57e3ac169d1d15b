// The shipped sound files through the real Qt Multimedia path. test.sh starts
// a sound server with a null output for this; without one the test is skipped.
#include "platform/error.h"
#include "platform/real_services.h"
#include "platform/soundcue.h"
#include "support/raised.h"
#include "support/texts.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QtTest>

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
    QVERIFY2(!QMediaDevices::defaultAudioOutput().isNull(), "the sound server offers no output device");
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
    auto audio = makeQtAudioOutput();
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

// The sound server's record of the playback streams that clients open, as
// `pactl subscribe` reports them: a sound started over opens a new one.
class ServerStreams
{
public:
    bool start()
    {
        m_watch.start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
        if (!m_watch.waitForStarted(5000))
            return false;
        // Give it time to subscribe before anything is played.
        QTest::qWait(300);
        return m_watch.state() == QProcess::Running;
    }
    ~ServerStreams()
    {
        m_watch.kill();
        m_watch.waitForFinished(5000);
    }
    int opened()
    {
        QTest::qWait(300);
        m_seen += QString::fromUtf8(m_watch.readAllStandardOutput());
        return static_cast<int>(m_seen.count(QStringLiteral("'new' on sink-input")));
    }

private:
    QProcess m_watch;
    QString m_seen;
};

} // namespace

// A cue played again while it is still playing goes on from where it is: the
// time-up sound is heard once, to its end, not started over.
void TstRealSound::cuePlayedAgainGoesOn()
{
    auto audio = makeQtAudioOutput();
    std::unique_ptr<AudioClip> clip;
    try {
        clip = audio->open(QDir(QStringLiteral(NORUMITO_SOUND_DIR)).filePath(QStringLiteral("MP0.wav")));
    } catch (const AppError &e) {
        QFAIL(qPrintable(e.text()));
    }
    ServerStreams streams;
    QVERIFY2(streams.start(), "pactl subscribe does not run");
    clip->play();
    QTRY_VERIFY_WITH_TIMEOUT(clip->isPlaying(), 5000);
    QCOMPARE(streams.opened(), 1);
    QVERIFY(clip->isPlaying());
    clip->play();
    QTRY_VERIFY_WITH_TIMEOUT(!clip->isPlaying(), 5000);
    QCOMPARE(streams.opened(), 1);
    // Once it has ended, playing it again starts it anew.
    clip->play();
    QTRY_VERIFY_WITH_TIMEOUT(clip->isPlaying(), 5000);
    QCOMPARE(streams.opened(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!clip->isPlaying(), 5000);
}

void TstRealSound::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing file") << QByteArray() << false << mediaerror::fileNotFound;
    QTest::newRow("text file") << QByteArray("not a sound\n") << true << mediaerror::badFile;
    QTest::newRow("RIFF without data") << QByteArray("RIFF\x04\0\0\0WAVE", 12) << true << mediaerror::badFile;
}

void TstRealSound::refusedFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("MP9.wav"));
    if (create) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    auto audio = makeQtAudioOutput();
    QCOMPARE(errorOf([&] { audio->open(path); }), text);
}

QTEST_MAIN(TstRealSound)
#include "tst_realsound.moc"
