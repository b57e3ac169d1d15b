// The login's session on Windows: its own temporary folder for the lock
// files, and named pipes of the session for the servers.

#include "platform/session/session.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace session {

QString lockPlace(QString *problem)
{
    // The login's own temporary folder.
    const QString temp = QDir::tempPath();
    if (QDir::isAbsolutePath(temp) && QFileInfo(temp).isDir())
        return temp;
    if (problem)
        *problem = QStringLiteral("the temporary folder %1 is not a folder").arg(QDir::toNativeSeparators(temp));
    return {};
}

QString serverNameIn(const QString &, const QString &key)
{
    return key;
}

QString fileIdentity(const QString &path)
{
    return path.toCaseFolded();
}

bool someoneElses(const QString &)
{
    return false;
}

bool peerIsThisLogin(qintptr)
{
    return true;
}

void letOthersComeToFront()
{
    AllowSetForegroundWindow(ASFW_ANY);
}

bool noHomeFolder()
{
    return false;
}

} // namespace session
