#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "shell/application.h"
#include "shell/singleinstance.h"
#include "support/fakes.h"
#include "support/program.h"
#include "support/pupil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

// One copy of the program for each working folder: a second start on the same
// folder brings the running copy's window to the front and ends; a start on
// another folder runs; what a crashed copy left behind keeps no pupil out.
class TstSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void secondStartOnTheSameFolderKnocks_data();
    void secondStartOnTheSameFolderKnocks();
    void anotherFolderRunsItsOwnCopy();
    void knockBringsTheWindowOnScreenToTheFront_data();
    void knockBringsTheWindowOnScreenToTheFront();
    void socketFileOfACrashedCopyIsTakenOver();
    void unusableTemporaryFolderKeepsNoOneOut();
    void theProgramStartedTwice();
};

namespace {

using Claim = SingleInstance::Claim;

// The files in a folder, hidden ones included.
QStringList entriesOf(const QString &folder)
{
    QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    list.sort();
    return list;
}

// What a start on `folder` in another process does: it claims the folder on a
// thread of its own, while this thread's event loop lets the copy that runs
// here answer the knock.
std::optional<Claim> claimElsewhere(const QString &folder)
{
    std::optional<Claim> result;
    std::atomic<bool> done{false};
    std::thread other([&] {
        SingleInstance instance(folder);
        result = instance.claim();
        done = true;
    });
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, 30000);
    other.join();
    return ended ? result : std::nullopt;
}

// Whether a copy listens on `folder`'s server. Connecting is a knock.
bool answers(const QString &folder)
{
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::serverNameOf(folder));
    return socket.waitForConnected(1000);
}

// Removes what copies on `folder` that were killed left in the temporary folder.
struct Leftovers
{
    explicit Leftovers(QString f) : folder(std::move(f)) {}
    ~Leftovers()
    {
        QLocalServer::removeServer(SingleInstance::serverNameOf(folder));
        QFile::remove(SingleInstance::lockPathOf(folder));
    }
    QString folder;
};

} // namespace

void TstSingleInstance::secondStartOnTheSameFolderKnocks_data()
{
    QTest::addColumn<QString>("spelling"); // how the second start names the folder; @ is the folder
    QTest::addColumn<bool>("runningLong"); // the first copy has run for an hour
    QTest::newRow("the same path") << QStringLiteral("@") << false;
    QTest::newRow("with a trailing slash") << QStringLiteral("@/") << false;
    QTest::newRow("through ..") << QStringLiteral("@/../work") << false;
    QTest::newRow("through a link to it") << QStringLiteral("@/../link") << false;
    // A lock is not given up for its age: the pupil leaves the program open.
    QTest::newRow("the first copy has run for an hour") << QStringLiteral("@") << true;
}

// Two starts on one folder give one program: the second knocks on the first,
// which is told to come to the front, and ends without taking the folder.
void TstSingleInstance::secondStartOnTheSameFolderKnocks()
{
    QFETCH(QString, spelling);
    QFETCH(bool, runningLong);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(folder));
    QFile data(QDir(folder).filePath(QStringLiteral("Data.txt")));
    QVERIFY(data.open(QIODevice::WriteOnly) && data.write("Z") == 1);
    data.close();
    if (spelling.contains(QLatin1String("link"))) {
#if defined(Q_OS_WIN)
        QSKIP("a link on Windows is a shortcut file, not a folder");
#endif
        QVERIFY(QFile::link(folder, dir.filePath(QStringLiteral("link"))));
    }
    const QStringList before = entriesOf(folder);

    SingleInstance running(folder);
    QSignalSpy knocks(&running, &SingleInstance::knocked);
    QCOMPARE(running.claim(), Claim::First);
    QVERIFY(running.listening());
    if (runningLong) {
        QFile lock(SingleInstance::lockPathOf(folder));
        if (!lock.open(QIODevice::ReadWrite))
            QSKIP("the lock file cannot be opened beside its holder here");
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }

    QCOMPARE(claimElsewhere(spelling.replace(QLatin1Char('@'), folder)), std::optional(Claim::AlreadyRunning));
    QCOMPARE(knocks.count(), 1);
    QVERIFY(running.listening());
    // And the same for a third start.
    QCOMPARE(claimElsewhere(folder), std::optional(Claim::AlreadyRunning));
    QCOMPARE(knocks.count(), 2);
    // The lock and the server live outside the pupil's folder.
    QCOMPARE(entriesOf(folder), before);
}

// Two folders give two programs, and a knock reaches only the copy of its folder.
void TstSingleInstance::anotherFolderRunsItsOwnCopy()
{
    QTemporaryDir one, two;
    QVERIFY(one.isValid() && two.isValid());
    SingleInstance first(one.path());
    SingleInstance second(two.path());
    QSignalSpy firstKnocks(&first, &SingleInstance::knocked);
    QSignalSpy secondKnocks(&second, &SingleInstance::knocked);
    QCOMPARE(first.claim(), Claim::First);
    QCOMPARE(second.claim(), Claim::First);
    QVERIFY(first.listening() && second.listening());
    QVERIFY(SingleInstance::keyOf(one.path()) != SingleInstance::keyOf(two.path()));

    QCOMPARE(claimElsewhere(two.path()), std::optional(Claim::AlreadyRunning));
    QCOMPARE(secondKnocks.count(), 1);
    QCOMPARE(firstKnocks.count(), 0);
    QCOMPARE(entriesOf(one.path()), QStringList());
    QCOMPARE(entriesOf(two.path()), QStringList());
}

void TstSingleInstance::knockBringsTheWindowOnScreenToTheFront_data()
{
    QTest::addColumn<QByteArray>("data"); // Data.txt
    QTest::addColumn<QString>("where"); // "main", "minimised main", "self-study", "registration", "box"
    QTest::newRow("the main window") << QByteArray("Z") << QStringLiteral("main");
    QTest::newRow("the main window, minimised") << QByteArray("Z") << QStringLiteral("minimised main");
    QTest::newRow("the registration window") << QByteArray("Z") << QStringLiteral("registration");
    QTest::newRow("the self-study window") << QByteArray("C") << QStringLiteral("self-study");
    QTest::newRow("a box over the main window") << QByteArray("Z") << QStringLiteral("box");
}

// The running copy, told by a knock, brings the window the pupil works in (and
// only that one) to the front, from behind another program's window or out of
// the task bar, without running its show handler again.
void TstSingleInstance::knockBringsTheWindowOnScreenToTheFront()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, where);
    StartedProgram p(data);
    const QString folder = p.fx.services().workDir;
    SingleInstance instance(folder);
    QCOMPARE(instance.claim(), Claim::First);
    QObject::connect(&instance, &SingleInstance::knocked, &instance, [&p] { p.app.bringToFront(); });

    QWidget *front = &p.main();
    if (where == QLatin1String("registration") || where == QLatin1String("self-study")) {
        p.fx.clock.advance(1000);
        pupil::selfStudy(p.main());
        front = where == QLatin1String("registration") ? static_cast<QWidget *>(&p.toroku())
                                                       : static_cast<QWidget *>(&p.jishu());
        QVERIFY(front->isVisible());
        QVERIFY(!p.main().isVisible());
    }
    std::unique_ptr<QMessageBox> box;
    if (where == QLatin1String("box")) {
        box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QStringLiteral("ノルミト変換"), QStringLiteral("box"),
                                            QMessageBox::Ok, &p.main());
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
        QTRY_COMPARE(QApplication::activeModalWidget(), box.get());
    }

    // Another program's window over it, with the keyboard.
    QWidget other;
    other.setWindowTitle(QStringLiteral("another program"));
    other.resize(800, 600);
    other.show();
    other.raise();
    other.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &other);
    if (where == QLatin1String("minimised main")) {
        p.main().showMinimized();
        QTRY_VERIFY(p.main().isMinimized());
    }

    QCOMPARE(claimElsewhere(folder), std::optional(Claim::AlreadyRunning));
    QWidget *expected = box ? static_cast<QWidget *>(box.get()) : front;
    QTRY_COMPARE(QApplication::activeWindow(), expected);
    QVERIFY(!p.main().isMinimized());
    // Only the window the pupil was in shows: no other window was brought up.
    for (QWidget *w :
         {static_cast<QWidget *>(&p.main()), static_cast<QWidget *>(&p.jishu()), static_cast<QWidget *>(&p.toroku())})
        QCOMPARE(w->isVisible(), w == front);
    QVERIFY(p.fx.dialogs.boxes.empty());
    QVERIFY(!p.fx.exitStatus);
}

// A copy that crashed on Linux leaves its socket file in the temporary folder,
// which refuses every connection. The next start removes it and listens.
void TstSingleInstance::socketFileOfACrashedCopyIsTakenOver()
{
#if defined(Q_OS_UNIX)
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Leftovers leftovers(dir.path());
    const QByteArray path = QFile::encodeName(SingleInstance::serverNameOf(dir.path()));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(std::size_t(path.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(QFile::decodeName(path)));
    QVERIFY(!answers(dir.path()));

    SingleInstance next(dir.path());
    QSignalSpy knocks(&next, &SingleInstance::knocked);
    QCOMPARE(next.claim(), Claim::First);
    QVERIFY(next.listening());
    QCOMPARE(claimElsewhere(dir.path()), std::optional(Claim::AlreadyRunning));
    QCOMPARE(knocks.count(), 1);
#else
    QSKIP("a Windows pipe goes with the program that made it");
#endif
}

// Where no lock can be made (the temporary folder is a file), no start is kept
// out: on Linux, where the server's socket file cannot be made either, every
// start runs as before and says why a second one may appear.
void TstSingleInstance::unusableTemporaryFolderKeepsNoOneOut()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(folder));
    const QString notAFolder = dir.filePath(QStringLiteral("tmp"));
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // TMPDIR on Linux, TMP and TEMP on Windows; put back after the test.
    const char *const names[] = {"TMPDIR", "TMP", "TEMP"};
    QList<std::optional<QByteArray>> saved;
    for (const char *name : names) {
        saved << (qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, QFile::encodeName(QDir::toNativeSeparators(notAFolder)));
    }
    const auto restore = qScopeGuard([&] {
        for (qsizetype i = 0; i < saved.size(); ++i) {
            if (saved[i])
                qputenv(names[i], *saved[i]);
            else
                qunsetenv(names[i]);
        }
    });
    QCOMPARE(QDir::tempPath(), notAFolder);

    SingleInstance first(folder);
#if defined(Q_OS_WIN)
    // A pipe's name needs no folder: the server alone keeps to one copy.
    QCOMPARE(first.claim(), Claim::First);
    QVERIFY(first.listening());
    QCOMPARE(claimElsewhere(folder), std::optional(Claim::AlreadyRunning));
#else
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot reach this copy")));
    QCOMPARE(first.claim(), Claim::First);
    QVERIFY(!first.listening());
    SingleInstance second(folder);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot reach this copy")));
    QCOMPARE(second.claim(), Claim::First);
#endif
    QCOMPARE(entriesOf(folder), QStringList());
}

// The built program, started as a pupil would: a second start on the same
// folder ends at once with status 0 while the first goes on; a start on
// another folder runs; after the first copy is killed, its lock and socket
// file keep no one out. The folder holds only what it held before.
void TstSingleInstance::theProgramStartedTwice()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("class"));
    const QString otherFolder = dir.filePath(QStringLiteral("other"));
    const Leftovers leftovers(folder);
    const Leftovers otherLeftovers(otherFolder);
    for (const QString &f : {folder, otherFolder}) {
        QVERIFY(QDir().mkpath(f));
        QFile data(QDir(f).filePath(QStringLiteral("Data.txt")));
        QVERIFY(data.open(QIODevice::WriteOnly) && data.write("Z") == 1);
        for (const char *sound : {"MP0.wav", "MP1.wav", "MP2.wav"})
            QVERIFY(QFile::copy(QDir(QStringLiteral(NORUMITO_SOUND_DIR)).filePath(QLatin1String(sound)),
                                QDir(f).filePath(QLatin1String(sound))));
    }
    const QStringList before = entriesOf(folder);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto start = [&](QProcess &program, const QString &in) {
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(in);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(NORUMITO_PROGRAM), QStringList{});
        return program.waitForStarted(60000);
    };

    QProcess first;
    QVERIFY(start(first, folder));
    QTRY_VERIFY_WITH_TIMEOUT(answers(folder), 60000);

    QProcess second;
    QVERIFY(start(second, folder));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);

    QProcess elsewhere;
    QVERIFY(start(elsewhere, otherFolder));
    QTRY_VERIFY_WITH_TIMEOUT(answers(otherFolder), 60000);
    QCOMPARE(elsewhere.state(), QProcess::Running);
    QCOMPARE(first.state(), QProcess::Running);
    elsewhere.kill();
    QVERIFY(elsewhere.waitForFinished(60000));

    // The first copy dies without tidying up.
    first.kill();
    QVERIFY(first.waitForFinished(60000));
    QVERIFY(QFileInfo::exists(SingleInstance::lockPathOf(folder)));
#if defined(Q_OS_UNIX)
    QVERIFY(QFileInfo::exists(SingleInstance::serverNameOf(folder)));
#endif
    QVERIFY(!answers(folder));

    QProcess afterCrash;
    QVERIFY(start(afterCrash, folder));
    QTRY_VERIFY_WITH_TIMEOUT(answers(folder), 60000);
    QCOMPARE(afterCrash.state(), QProcess::Running);
    afterCrash.kill();
    QVERIFY(afterCrash.waitForFinished(60000));

    QCOMPARE(entriesOf(folder), before);
    QFile data(QDir(folder).filePath(QStringLiteral("Data.txt")));
    QVERIFY(data.open(QIODevice::ReadOnly));
    QCOMPARE(data.readAll(), QByteArray("Z"));
}

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
