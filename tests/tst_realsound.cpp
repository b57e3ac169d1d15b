// The shipped sound files through the real Qt Multimedia path. test.sh starts
// a sound server with a null output for this; without one the test is skipped.
#include "platform/error.h"
#include "platform/real_services.h"
#include "platform/soundcue.h"
#include "support/raised.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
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

void TstRealSound::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing file") << QByteArray() << false << mediatext::fileNotFound;
    QTest::newRow("text file") << QByteArray("not a sound\n") << true << mediatext::badFile;
    QTest::newRow("RIFF without data") << QByteArray("RIFF\x04\0\0\0WAVE", 12) << true << mediatext::badFile;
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
