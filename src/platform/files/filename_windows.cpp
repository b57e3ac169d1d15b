/*
 * Turns C:/a into C:\a, then encodes it as the UTF-8 widePath requires.
 */
#include "platform/files/filename.h"

#include <QDir>

osfile::Path osfilePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdString();
}
