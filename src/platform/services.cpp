/*
 * Turns file names into paths under the folders in Services, joins texts for one announcement and
 * holds the fixed captions.
 */
#include "platform/services.h"

#include <QDir>
#include <QFileInfo>

QString Services::pathOf(const QString &fileName) const
{
    return QDir(workDir).filePath(fileName);
}

QString Services::soundPath(const QString &fileName) const
{
    const QString inWorkDir = pathOf(fileName);
    // An empty dataDir ends the search here, because QDir would take it as the current directory.
    if (QFileInfo::exists(inWorkDir) || dataDir.isEmpty())
        return inWorkDir;
    const QString installed = QDir(dataDir).filePath(fileName);
    return QFileInfo::exists(installed) ? installed : inWorkDir;
}

QString shownTogether(const QStringList &texts)
{
    QStringList shown;
    for (const QString &text : texts)
        if (!text.isEmpty())
            shown << text;
    return shown.join(QLatin1Char(' '));
}

const QString &programTitle()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QString title = QStringLiteral("ノルミト変換");
    return title;
}

const QString &drillCaption()
{
    static const QString caption = QStringLiteral("ノルミトの練習（MADE BY ソラネコ塾）");
    return caption;
}
