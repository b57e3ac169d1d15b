#pragma once

// The identity file's two operations on the operating system's own file
// calls, without Qt: one implementation on the POSIX calls (osfile_posix.cpp:
// Linux, macOS and the browser) and one on Windows' own (osfile_windows.cpp),
// chosen when the program is built. Both are also built on their own and run
// on one table of cases (tests/osfile/), the Windows one under Wine.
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
