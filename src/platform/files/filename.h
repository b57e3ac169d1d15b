#pragma once

#include "platform/files/osfile.h"

#include <QString>

// A file's name as the file calls (osfile.h) take it: the file system's own
// bytes on POSIX systems (filename_posix.cpp), UTF-8 with Windows' own
// separators on Windows (filename_windows.cpp).
osfile::Path osfilePath(const QString &path);
