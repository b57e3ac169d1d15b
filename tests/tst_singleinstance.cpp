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
#include <QLockFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <cstring>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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
    void lockLiesWhereOnlyThisLoginMakesNames_data();
    void lockLiesWhereOnlyThisLoginMakesNames();
    void unusableTemporaryFolderKeepsNoOneOut_data();
    void unusableTemporaryFolderKeepsNoOneOut();
    void anotherUsersFilesAtTheOldPlaceKeepNoOneOut_data();
    void anotherUsersFilesAtTheOldPlaceKeepNoOneOut();
    void onlyTheRunningCopysAnswerEndsAStart_data();
    void onlyTheRunningCopysAnswerEndsAStart();
    void theProgramStartedTwice();
    void theProgramStartsBesideAnotherUsersFiles();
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

// Sets environment variables for one test and puts them back after it.
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }
    // nullopt removes the variable.
    void set(const char *name, const std::optional<QByteArray> &value)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

private:
    std::vector<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

#if defined(Q_OS_UNIX)
// Another login on the same machine: nobody.
constexpr uid_t otherUid = 65534;

// Whether this test may act as another user: only root can.
bool mayActAsAnotherUser()
{
    return ::geteuid() == 0;
}

// Hands the file at `path` (a link itself, not what it points to) to `uid`.
bool giveTo(const QString &path, uid_t uid)
{
    return ::lchown(QFile::encodeName(path).constData(), uid, static_cast<gid_t>(-1)) == 0;
}

// Who owns `path` and its mode, as lstat tells.
std::optional<std::pair<uid_t, mode_t>> ownerAndMode(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return std::pair(info.st_uid, info.st_mode);
}

// A server on `path` that is no copy of the program started by this test: a
// child process that runs as `uid`, writes `reply` (nothing when empty) to
// each connection and closes it. The socket file belongs to `fileOwner`.
class StrangeServer
{
public:
    StrangeServer(const QString &path, uid_t uid, uid_t fileOwner, const QByteArray &reply)
        : m_path(QFile::encodeName(path))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (std::size_t(m_path.size()) >= sizeof(address.sun_path))
            return;
        std::memcpy(address.sun_path, m_path.constData(), std::size_t(m_path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        int ready[2] = {-1, -1};
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
            || !giveTo(QFile::decodeName(m_path), fileOwner) || ::pipe(ready) != 0) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        const char *const data = reply.constData();
        const std::size_t size = std::size_t(reply.size());
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls from here: this is the child of a process with threads.
            ::close(ready[0]);
            if (uid != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0))
                ::_exit(1);
            // The peer's credentials a connection sees are those of the process that listens.
            const char one = 1;
            if (::listen(fd, 16) != 0 || ::write(ready[1], &one, 1) != 1)
                ::_exit(1);
            for (;;) {
                const int connection = ::accept(fd, nullptr, nullptr);
                if (connection < 0)
                    continue;
                [[maybe_unused]] const ssize_t written = size == 0 ? 0 : ::write(connection, data, size);
                ::close(connection);
            }
        }
        ::close(ready[1]);
        ::close(fd);
        char byte = 0;
        m_ready = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    StrangeServer(const StrangeServer &) = delete;
    StrangeServer &operator=(const StrangeServer &) = delete;
    ~StrangeServer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::unlink(m_path.constData());
    }
    // Whether it listens, as the user it was asked to run as.
    bool ready() const { return m_ready; }

private:
    QByteArray m_path;
    pid_t m_pid = -1;
    bool m_ready = false;
};

// Makes `folder` the current folder for one test.
struct CurrentFolder
{
    explicit CurrentFolder(const QString &folder) : saved(QDir::currentPath()), changed(QDir::setCurrent(folder)) {}
    ~CurrentFolder() { QDir::setCurrent(saved); }
    QString saved;
    bool changed;
};

// A pupil's folder as the installed program makes it: Data.txt holding "Z"
// and the three sounds.
bool makePupilFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QFile data(QDir(folder).filePath(QStringLiteral("Data.txt")));
    if (!data.open(QIODevice::WriteOnly) || data.write("Z") != 1)
        return false;
    for (const char *sound : {"MP0.wav", "MP1.wav", "MP2.wav"}) {
        if (!QFile::copy(QDir(QStringLiteral(NORUMITO_SOUND_DIR)).filePath(QLatin1String(sound)),
                         QDir(folder).filePath(QLatin1String(sound))))
            return false;
    }
    return true;
}
#endif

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

// Where the lock lies: in the login's runtime folder when the system made
// one for this login alone, else in norumito-<user id>, a folder closed to
// everyone else, in the temporary folder, and in /tmp when TMPDIR names no
// folder or a relative one: never in the pupil's folder, which is the current
// folder of a start from the menu. The one-copy rule holds in each place.
void TstSingleInstance::lockLiesWhereOnlyThisLoginMakesNames_data()
{
    // XDG_RUNTIME_DIR: "-" unset, "private" a folder of this login closed to
    // others, "missing" a path to nothing, "others" another user's closed
    // folder, "open" a folder of this login that others may read
    QTest::addColumn<QString>("runtime");
    // TMPDIR: "@" a folder of the test's, "@missing" a path to nothing,
    // "@file" a file, else as it stands (relative to the pupil's folder)
    QTest::addColumn<QString>("tmpdir");
    // where the lock lies: "runtime", "tmpdir" (norumito-<uid> in TMPDIR),
    // "/tmp" (/tmp/norumito-<uid>)
    QTest::addColumn<QString>("place");
    QTest::newRow("the runtime folder") << QStringLiteral("private") << QStringLiteral("@")
                                        << QStringLiteral("runtime");
    QTest::newRow("no runtime folder") << QStringLiteral("-") << QStringLiteral("@") << QStringLiteral("tmpdir");
    QTest::newRow("a runtime folder that does not exist")
        << QStringLiteral("missing") << QStringLiteral("@") << QStringLiteral("tmpdir");
    QTest::newRow("another user's runtime folder")
        << QStringLiteral("others") << QStringLiteral("@") << QStringLiteral("tmpdir");
    QTest::newRow("a runtime folder open to others")
        << QStringLiteral("open") << QStringLiteral("@") << QStringLiteral("tmpdir");
    QTest::newRow("a relative TMPDIR: the pupil's folder")
        << QStringLiteral("-") << QStringLiteral(".") << QStringLiteral("/tmp");
    QTest::newRow("a relative TMPDIR that does not exist")
        << QStringLiteral("-") << QStringLiteral("tmp") << QStringLiteral("/tmp");
    QTest::newRow("a TMPDIR that does not exist")
        << QStringLiteral("-") << QStringLiteral("@missing") << QStringLiteral("/tmp");
    QTest::newRow("a TMPDIR that is a file")
        << QStringLiteral("-") << QStringLiteral("@file") << QStringLiteral("/tmp");
}

void TstSingleInstance::lockLiesWhereOnlyThisLoginMakesNames()
{
#if defined(Q_OS_UNIX)
    QFETCH(QString, runtime);
    QFETCH(QString, tmpdir);
    QFETCH(QString, place);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("work"));
    QVERIFY(makePupilFolder(folder));
    const QString testTmp = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(testTmp));
    const QString runtimeFolder = dir.filePath(QStringLiteral("run"));
    if (runtime == QLatin1String("private") || runtime == QLatin1String("others") || runtime == QLatin1String("open")) {
        QVERIFY(QDir().mkpath(runtimeFolder));
        QCOMPARE(::chmod(QFile::encodeName(runtimeFolder).constData(), runtime == QLatin1String("open") ? 0755 : 0700),
                 0);
    }
    if (runtime == QLatin1String("others")) {
        if (!mayActAsAnotherUser())
            QSKIP("another user's folder needs root to make");
        QVERIFY(giveTo(runtimeFolder, otherUid));
    }
    QString tmpValue = tmpdir;
    if (tmpdir == QLatin1String("@"))
        tmpValue = testTmp;
    else if (tmpdir == QLatin1String("@missing"))
        tmpValue = dir.filePath(QStringLiteral("gone"));
    else if (tmpdir == QLatin1String("@file")) {
        tmpValue = dir.filePath(QStringLiteral("file"));
        QFile file(tmpValue);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR",
            runtime == QLatin1String("-") ? std::nullopt : std::optional(QFile::encodeName(runtimeFolder)));
    env.set("TMPDIR", QFile::encodeName(tmpValue));
    const CurrentFolder current(folder);
    QVERIFY(current.changed);
    const QString own = QStringLiteral("norumito-") + QString::number(::geteuid());
    const QString expected = place == QLatin1String("runtime") ? runtimeFolder
        : place == QLatin1String("tmpdir")                     ? QDir(testTmp).filePath(own)
                                                               : QStringLiteral("/tmp/") + own;
    const Leftovers leftovers(folder);
    const QStringList before = entriesOf(folder);

    SingleInstance first(folder);
    QSignalSpy knocks(&first, &SingleInstance::knocked);
    QCOMPARE(first.claim(), Claim::First);
    QVERIFY(first.listening());
    QCOMPARE(SingleInstance::placeOf(), expected);
    const QFileInfo lock(SingleInstance::lockPathOf(folder));
    const QFileInfo server(SingleInstance::serverNameOf(folder));
    QCOMPARE(lock.absolutePath(), expected);
    QCOMPARE(server.absolutePath(), expected);
    QVERIFY(lock.exists());
    QVERIFY(server.exists());
    // The place is a folder of this login's that no one else can enter.
    const auto folderState = ownerAndMode(expected);
    QVERIFY(folderState);
    QVERIFY(S_ISDIR(folderState->second));
    QCOMPARE(folderState->first, ::geteuid());
    QCOMPARE(folderState->second & 077, mode_t(0));

    QCOMPARE(claimElsewhere(folder), std::optional(Claim::AlreadyRunning));
    QCOMPARE(knocks.count(), 1);
    QCOMPARE(entriesOf(folder), before);
    // Nothing was put into the runtime folder that was passed over.
    if (place != QLatin1String("runtime") && QFileInfo(runtimeFolder).isDir())
        QCOMPARE(entriesOf(runtimeFolder), QStringList());
#else
    QSKIP("Windows keeps the lock in the login's own temporary folder and the server in its session");
#endif
}

void TstSingleInstance::unusableTemporaryFolderKeepsNoOneOut_data()
{
    // What is at the private folder's name, norumito-<uid>, in the temporary
    // folder before the program starts; on Windows the temporary folder is
    // a file.
    QTest::addColumn<QString>("squatter");
#if defined(Q_OS_WIN)
    QTest::newRow("the temporary folder is a file") << QString();
#else
    QTest::newRow("a file") << QStringLiteral("file");
    QTest::newRow("another user's folder") << QStringLiteral("others");
    QTest::newRow("another user's folder, open to all") << QStringLiteral("others, open");
    QTest::newRow("a link to a folder of this login") << QStringLiteral("link");
    QTest::newRow("a folder of this login open to others") << QStringLiteral("open");
#endif
}

// Where no lock can be made, no start is kept out: on Windows, where the
// temporary folder is a file, the server alone keeps to one copy; on Linux,
// where the private folder is taken by a file, by another user or by a link,
// or lets others in, neither the lock nor the server's socket file is made
// (nothing is put where another user can reach it), and every start runs as
// before and says why a second one may appear.
void TstSingleInstance::unusableTemporaryFolderKeepsNoOneOut()
{
    QFETCH(QString, squatter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(folder));
    ScopedEnvironment env;
#if defined(Q_OS_WIN)
    const QString notAFolder = dir.filePath(QStringLiteral("tmp"));
    QFile file(notAFolder);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // TMPDIR on Linux, TMP and TEMP on Windows.
    for (const char *name : {"TMPDIR", "TMP", "TEMP"})
        env.set(name, QFile::encodeName(QDir::toNativeSeparators(notAFolder)));
    QCOMPARE(QDir::tempPath(), notAFolder);

    SingleInstance first(folder);
    // A pipe's name needs no folder: the server alone keeps to one copy.
    QCOMPARE(first.claim(), Claim::First);
    QVERIFY(first.listening());
    QCOMPARE(claimElsewhere(folder), std::optional(Claim::AlreadyRunning));
#else
    const QString testTmp = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(testTmp));
    const QString squatted = QDir(testTmp).filePath(QStringLiteral("norumito-") + QString::number(::geteuid()));
    const QString linkTarget = dir.filePath(QStringLiteral("ours"));
    if (squatter == QLatin1String("file")) {
        QFile file(squatted);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (squatter == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(linkTarget));
        QCOMPARE(::chmod(QFile::encodeName(linkTarget).constData(), 0700), 0);
        QVERIFY(QFile::link(linkTarget, squatted));
    } else {
        QVERIFY(QDir().mkpath(squatted));
        const bool open = squatter.contains(QLatin1String("open"));
        QCOMPARE(::chmod(QFile::encodeName(squatted).constData(), open ? 0777 : 0700), 0);
        if (squatter.startsWith(QLatin1String("others"))) {
            if (!mayActAsAnotherUser())
                QSKIP("another user's folder needs root to make");
            QVERIFY(giveTo(squatted, otherUid));
        }
    }
    const auto squatterBefore = ownerAndMode(squatted);
    QVERIFY(squatterBefore);
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    env.set("TMPDIR", QFile::encodeName(testTmp));
    QCOMPARE(QDir::tempPath(), testTmp);

    SingleInstance first(folder);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot reach this copy")));
    QCOMPARE(first.claim(), Claim::First);
    QVERIFY(!first.listening());
    SingleInstance second(folder);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot reach this copy")));
    QCOMPARE(second.claim(), Claim::First);
    QCOMPARE(SingleInstance::placeOf(), QString());
    // The squatter's folder (or the link's) got nothing, and is as it was.
    QCOMPARE(ownerAndMode(squatted), squatterBefore);
    if (squatter == QLatin1String("link"))
        QCOMPARE(entriesOf(linkTarget), QStringList());
    else if (squatter != QLatin1String("file"))
        QCOMPARE(entriesOf(squatted), QStringList());
#endif
    QCOMPARE(entriesOf(folder), QStringList());
}

void TstSingleInstance::anotherUsersFilesAtTheOldPlaceKeepNoOneOut_data()
{
    QTest::addColumn<bool>("lock"); // a lock file naming a live process
    QTest::addColumn<bool>("server"); // a server that answers as the running copy would
    QTest::newRow("a lock and a server") << true << true;
    QTest::newRow("a lock alone") << true << false;
    QTest::newRow("a server alone") << false << true;
}

// Anyone can work out the names of the lock and the server in the shared
// temporary folder from the pupil's login and folder. Another user's lock
// and server there, where earlier versions put them, are not looked at: the
// pupil's copy starts at once and keeps to one copy in its own place.
void TstSingleInstance::anotherUsersFilesAtTheOldPlaceKeepNoOneOut()
{
#if defined(Q_OS_UNIX)
    QFETCH(bool, lock);
    QFETCH(bool, server);
    if (!mayActAsAnotherUser())
        QSKIP("another user's files need root to make");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(folder));
    // The shared temporary folder, as /tmp: anyone may make names in it.
    const QString testTmp = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(testTmp));
    QCOMPARE(::chmod(QFile::encodeName(testTmp).constData(), 01777), 0);
    ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    env.set("TMPDIR", QFile::encodeName(testTmp));
    const QString oldName = QDir(testTmp).filePath(SingleInstance::keyOf(folder));

    QLockFile oldLock(oldName + QStringLiteral(".lock"));
    if (lock) {
        QVERIFY(oldLock.tryLock(0));
        QVERIFY(giveTo(oldName + QStringLiteral(".lock"), otherUid));
    }
    std::optional<StrangeServer> squatter;
    if (server) {
        squatter.emplace(oldName, otherUid, otherUid, SingleInstance::inFrontAnswer());
        QVERIFY(squatter->ready());
    }
    const Leftovers leftovers(folder);

    SingleInstance first(folder);
    QSignalSpy knocks(&first, &SingleInstance::knocked);
    QCOMPARE(first.claim(), Claim::First);
    QVERIFY(first.listening());
    QVERIFY(SingleInstance::serverNameOf(folder) != oldName);
    QCOMPARE(claimElsewhere(folder), std::optional(Claim::AlreadyRunning));
    QCOMPARE(knocks.count(), 1);
    QCOMPARE(entriesOf(folder), QStringList());
#else
    QSKIP("Windows keeps the lock in the login's own temporary folder and the server in its session");
#endif
}

void TstSingleInstance::onlyTheRunningCopysAnswerEndsAStart_data()
{
    // who runs the server: "us", "other" (another user), "none" (nothing listens)
    QTest::addColumn<QString>("listener");
    QTest::addColumn<QString>("fileOwner"); // who owns the server's socket file: "us", "other"
    QTest::addColumn<QByteArray>("reply"); // "@" the running copy's answer
    QTest::addColumn<bool>("ends"); // the start ends (AlreadyRunning) rather than run
    QTest::addColumn<QString>("warning"); // the line on standard error when it runs
    QTest::newRow("the running copy's answer")
        << QStringLiteral("us") << QStringLiteral("us") << QByteArray("@") << true << QString();
    QTest::newRow("closed without an answer") << QStringLiteral("us") << QStringLiteral("us") << QByteArray() << false
                                              << QStringLiteral("holds this folder but does not answer");
    QTest::newRow("another program's answer")
        << QStringLiteral("us") << QStringLiteral("us") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n") << false
        << QStringLiteral("is not this login's copy");
    QTest::newRow("the start of the answer only")
        << QStringLiteral("us") << QStringLiteral("us") << QByteArray("norumito") << false
        << QStringLiteral("is not this login's copy");
    QTest::newRow("the answer from another user's process")
        << QStringLiteral("other") << QStringLiteral("us") << QByteArray("@") << false
        << QStringLiteral("is not this login's copy");
    QTest::newRow("the answer on another user's socket file")
        << QStringLiteral("us") << QStringLiteral("other") << QByteArray("@") << false
        << QStringLiteral("is not this login's copy");
    QTest::newRow("nothing listens") << QStringLiteral("none") << QStringLiteral("us") << QByteArray() << false
                                     << QStringLiteral("holds this folder but does not answer");
}

// A start that finds the folder locked ends only when the running copy has
// answered that its window is in front. Anything else on the server's name
// (a server that closes without that answer, or says something else, or runs
// as another user) lets the pupil's program start, with one line on standard
// error saying why.
void TstSingleInstance::onlyTheRunningCopysAnswerEndsAStart()
{
#if defined(Q_OS_UNIX)
    QFETCH(QString, listener);
    QFETCH(QString, fileOwner);
    QFETCH(QByteArray, reply);
    QFETCH(bool, ends);
    QFETCH(QString, warning);
    if ((listener == QLatin1String("other") || fileOwner == QLatin1String("other")) && !mayActAsAnotherUser())
        QSKIP("another user's server needs root to start");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(folder));
    const QString testTmp = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(testTmp));
    ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    env.set("TMPDIR", QFile::encodeName(testTmp));
    const Leftovers leftovers(folder);

    // A live process (this one) holds the folder's lock.
    QLockFile held(SingleInstance::lockPathOf(folder));
    QVERIFY(held.tryLock(0));
    std::optional<StrangeServer> server;
    if (listener != QLatin1String("none")) {
        server.emplace(SingleInstance::serverNameOf(folder), listener == QLatin1String("us") ? ::geteuid() : otherUid,
                       fileOwner == QLatin1String("us") ? ::geteuid() : otherUid,
                       reply == "@" ? SingleInstance::inFrontAnswer() : reply);
        QVERIFY(server->ready());
    }

    SingleInstance start(folder);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    // Where nothing listens, the start waits for the running copy's server
    // until the time is up: no time here.
    const auto wait = listener == QLatin1String("none") ? std::chrono::milliseconds(0) : std::chrono::seconds(10);
    QCOMPARE(start.claim(wait), ends ? Claim::AlreadyRunning : Claim::First);
    // The lock is another's: the start that runs does not listen in its place.
    QVERIFY(!start.listening());
    QCOMPARE(entriesOf(folder), QStringList());
#else
    QSKIP("a Windows pipe belongs to the login's session");
#endif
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

// The pupil's program, started from the menu while another user has put a
// lock naming a live process and a server that answers in the temporary
// folder under the names earlier versions used: it opens its window and
// keeps to one copy in its own place.
void TstSingleInstance::theProgramStartsBesideAnotherUsersFiles()
{
#if defined(Q_OS_UNIX)
    if (!mayActAsAnotherUser())
        QSKIP("another user's files need root to make");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("class"));
    QVERIFY(makePupilFolder(folder));
    const QStringList before = entriesOf(folder);
    const QString testTmp = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(testTmp));
    QCOMPARE(::chmod(QFile::encodeName(testTmp).constData(), 01777), 0);
    ScopedEnvironment env;
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    env.set("TMPDIR", QFile::encodeName(testTmp));
    env.set("QT_QPA_PLATFORM", QByteArray("offscreen"));
    const QString oldName = QDir(testTmp).filePath(SingleInstance::keyOf(folder));
    QLockFile oldLock(oldName + QStringLiteral(".lock"));
    QVERIFY(oldLock.tryLock(0));
    QVERIFY(giveTo(oldName + QStringLiteral(".lock"), otherUid));
    StrangeServer squatter(oldName, otherUid, otherUid, SingleInstance::inFrontAnswer());
    QVERIFY(squatter.ready());
    const Leftovers leftovers(folder);

    auto start = [&](QProcess &program) {
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        program.setWorkingDirectory(folder);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(NORUMITO_PROGRAM), QStringList{});
        return program.waitForStarted(60000);
    };
    QProcess first;
    QVERIFY(start(first));
    QTRY_VERIFY_WITH_TIMEOUT(answers(folder), 60000);
    QCOMPARE(first.state(), QProcess::Running);

    QProcess second;
    QVERIFY(start(second));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    QVERIFY(first.waitForFinished(60000));
    QCOMPARE(entriesOf(folder), before);
#else
    QSKIP("a Windows pipe belongs to the login's session");
#endif
}

QTEST_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
