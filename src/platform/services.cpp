#include "platform/services.h"

#include <QDir>

QString Services::pathOf(const QString &fileName) const
{
    return QDir(workDir).filePath(fileName);
}

const QString &programTitle()
{
    static const QString title = QStringLiteral("ノルミト変換");
    return title;
}
