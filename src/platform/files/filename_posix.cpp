/*
 * Encodes names as QFile does, so both reach the same file.
 */
#include "platform/files/filename.h"

#include <QFile>

osfile::Path osfilePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}
