#include "shell/userfolder.h"

#include "platform/errortexts.h"
#include "platform/session/session.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString userFolderPath()
{
    // XDG_DATA_HOME when it is set to an absolute path, ~/.local/share otherwise:
    // a relative XDG_DATA_HOME is not valid and would depend on the current folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::home().filePath(QStringLiteral(".local/share"));
    // Without HOME, Qt's home is "/" and the path would start "//".
    return QDir::cleanPath(QDir(base).filePath(QStringLiteral("norumito")));
}

QString prepareUserFolder(const QString &folder)
{
    const QString failure = errtext::userFolderUnusable(QDir::toNativeSeparators(folder));
    if (!QDir().mkpath(folder))
        return failure;
    const QString dataFile = QDir(folder).filePath(QStringLiteral("Data.txt"));
    if (QFileInfo::exists(dataFile) || QFileInfo(dataFile).isSymLink())
        return {};
    // NewOnly: a Data.txt that appears meanwhile is left as it is.
    QFile file(dataFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFileInfo::exists(dataFile) ? QString() : failure;
    if (file.write("Z", 1) != 1 || !file.flush()) {
        file.remove();
        return failure;
    }
    return {};
}

void useUserFolder(Services &services)
{
    services.workDir = userFolderPath();
    // Without a home nothing is made at the root; the box says what is missing.
    const QString problem
        = session::noHomeFolder() ? errtext::userFolderWithoutHome : prepareUserFolder(services.workDir);
    // Shown as it stands: the full stop the guard adds to a handler's error
    // is not added to these whole sentences of the program's own, which end
    // in "。" already.
    if (!problem.isEmpty())
        services.dialogs->error(problem);
}
