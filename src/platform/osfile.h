#pragma once

// The identity file's two operations on the operating system's own file
// calls, without Qt: one implementation for POSIX systems (osfile_posix.cpp)
// and one for Windows (osfile_win32.cpp), chosen when the program is built.
// The Windows one is also built on its own with MinGW-w64 and tested under
// Wine, on the same table of cases as the POSIX one.
//
// Failures are reported as Windows system error codes, the numbers the
// program's error texts are about: on Windows GetLastError() itself, on POSIX
// systems the error number mapped to its Windows counterpart.

#include <algorithm>
#include <cstddef>
#include <string>

namespace osfile {

// Appends the bytes from `begin` to `end` that come before a CR or a byte 26
// to `line`; true when one of those ended the line there. Both
// implementations read in blocks and hand each block to this one rule.
inline bool appendUpToLineEnd(std::string &line, const char *begin, const char *end)
{
    const char *lineEnd = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\x1a'; });
    line.append(begin, lineEnd);
    return lineEnd != end;
}

// A file name as the system takes it: the file system's own bytes on POSIX
// systems, UTF-8 on Windows (turned into UTF-16 for the wide-character calls).
using Path = std::string;

// Reads the first line of the file at `path` into `line`: every byte up to,
// not including, the first CR, the first byte 26 or the end of the file, and
// at most `limit` bytes of it. A LF alone stays in the line. The file is read
// in small blocks and never further than the line's end. The file must exist
// and be a regular file; anything else (a folder, a named pipe, a device) is
// refused with 5, access denied, and is never read nor waited on.
// Returns 0, or the system error code of the failure.
int readFirstLine(const Path &path, std::size_t limit, std::string &line);

// Makes `bytes` the whole content of the file at `path`, creating the file if
// it does not exist. The file is written in place, not replaced, and a write
// that fails puts the old bytes and the old length back, so the file is never
// left half written; only the part of the old content that `bytes` overwrite
// is held in memory. Anything but a regular file is refused as in
// readFirstLine. Returns 0, or the system error code of the failure.
int writeWhole(const Path &path, const std::string &bytes);

} // namespace osfile

#ifndef _WIN32
// The Windows system error code for a POSIX error number: Windows' codes where
// the texts name them (2 file not found, 3 path not found, 5 access denied,
// 32 sharing violation, 112 disk full), otherwise the error number itself.
// ENOENT is 2 when the folder the file should be in exists, 3 when it does not.
int systemErrorCode(int err, bool folderExists);
#endif
