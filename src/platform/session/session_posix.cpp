// The login's session on POSIX systems: Linux, macOS and the browser.

#include "platform/session/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Why `path` is no folder that only this login can use, or empty when it is
// one: a folder itself (not a link to one), this login's, closed to group
// and others.
QString privateFolderProblem(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("%1 cannot be used (%2)").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("%1 is a link").arg(path);
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("%1 is open to other users").arg(path);
    return {};
}

} // namespace

namespace session {

QString lockPlace(QString *problem)
{
    // The login's runtime folder, which the system makes for this login alone.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && privateFolderProblem(runtime).isEmpty())
        return QDir::cleanPath(runtime);
    // Else a folder of the program's own in the temporary folder. A TMPDIR
    // that is relative or names no folder would put it into the working
    // folder, the pupil's: /tmp then.
    QString temp = qEnvironmentVariable("TMPDIR");
    if (!QDir::isAbsolutePath(temp) || !QFileInfo(temp).isDir())
        temp = QStringLiteral("/tmp");
    const QString own
        = QDir(QDir::cleanPath(temp)).filePath(QStringLiteral("norumito-") + QString::number(::geteuid()));
    // Made closed to everyone else. When it is there already, made by an
    // earlier copy or by someone else, the check tells which.
    ::mkdir(QFile::encodeName(own).constData(), S_IRWXU);
    const QString why = privateFolderProblem(own);
    if (why.isEmpty())
        return own;
    if (problem)
        *problem = why;
    return {};
}

QString serverNameIn(const QString &place, const QString &key)
{
    return place.isEmpty() ? QString() : QDir(place).filePath(key);
}

QString fileIdentity(const QString &path)
{
    return path;
}

bool someoneElses(const QString &path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid != ::geteuid();
}

bool peerIsThisLogin([[maybe_unused]] qintptr socketDescriptor)
{
#if defined(Q_OS_LINUX)
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && size == sizeof peer && peer.uid == ::geteuid();
#else
    return true;
#endif
}

void letOthersComeToFront() {}

bool noHomeFolder()
{
#if defined(Q_OS_DARWIN)
    return false;
#else
    return qEnvironmentVariableIsEmpty("HOME") && QDir::isRelativePath(qEnvironmentVariable("XDG_DATA_HOME"));
#endif
}

} // namespace session
