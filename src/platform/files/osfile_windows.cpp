// The identity file's operations on Windows: the wide-character file calls,
// with the system's own error codes.

#include "platform/files/osfile.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace {

// Closes a handle when it goes out of scope.
struct Handle
{
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

// The UTF-8 name as UTF-16, for the wide-character calls. False for a name
// that is not UTF-8.
bool widePath(const osfile::Path &path, std::wstring &wide)
{
    wide.clear();
    if (path.empty())
        return true;
    if (path.size() > INT_MAX)
        return false;
    const int size = static_cast<int>(path.size());
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (n <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(n));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), n) == n;
}

// Opens the file at `path` and makes sure it is a file on a disk: a named
// pipe, a console or another device is refused with access denied, as a
// folder is by CreateFileW itself. Returns 0 or the system error code.
int openDiskFile(const osfile::Path &path, DWORD access, DWORD share, DWORD disposition, Handle &file)
{
    std::wstring wide;
    if (!widePath(path, wide))
        return ERROR_INVALID_NAME;
    file.h = CreateFileW(wide.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.h == INVALID_HANDLE_VALUE)
        return static_cast<int>(GetLastError());
    if (GetFileType(file.h) != FILE_TYPE_DISK)
        return ERROR_ACCESS_DENIED;
    return 0;
}

bool seek(HANDLE h, long long offset)
{
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) != 0;
}

// Reads up to `size` bytes from offset 0 (fewer at the end of the file).
bool readStart(HANDLE h, std::size_t size, std::string &out)
{
    out.resize(size);
    if (!seek(h, 0))
        return false;
    std::size_t done = 0;
    while (done < size) {
        DWORD n = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 20));
        if (!ReadFile(h, out.data() + done, wanted, &n, nullptr))
            return false;
        if (n == 0)
            break;
        done += n;
    }
    out.resize(done);
    return true;
}

// Writes the bytes at offset 0. Returns how many were written before a
// failure (all of them on success); GetLastError() tells the failure.
std::size_t writeAtStart(HANDLE h, const char *bytes, std::size_t size)
{
    if (!seek(h, 0))
        return 0;
    std::size_t done = 0;
    while (done < size) {
        DWORD n = 0;
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 20));
        if (!WriteFile(h, bytes + done, wanted, &n, nullptr))
            return done;
        if (n == 0) {
            // A disk file takes every byte or fails; nothing written is a fault.
            SetLastError(ERROR_WRITE_FAULT);
            return done;
        }
        done += n;
    }
    return done;
}

// Sets the file's length.
bool setLength(HANDLE h, long long length)
{
    return seek(h, length) && SetEndOfFile(h) != 0;
}

} // namespace

namespace osfile {

int readFirstLine(const Path &path, std::size_t limit, std::string &line)
{
    line.clear();
    Handle file;
    // Others may read and write the file meanwhile; only a program that holds
    // it without sharing keeps this read out (32, sharing violation).
    if (const int error = openDiskFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, file))
        return error;
    // Block by block up to the line's end: a CR, a byte 26, the end of the
    // file, or `limit` bytes. A huge file is never read whole.
    char buffer[4096];
    while (line.size() < limit) {
        const DWORD wanted = static_cast<DWORD>(std::min(sizeof buffer, limit - line.size()));
        DWORD n = 0;
        if (!ReadFile(file.h, buffer, wanted, &n, nullptr))
            return static_cast<int>(GetLastError());
        if (n == 0)
            break;
        if (appendUpToLineEnd(line, buffer, buffer + n))
            break;
    }
    return 0;
}

int writeWhole(const Path &path, const std::string &bytes)
{
    Handle file;
    // Opened without truncating (OPEN_ALWAYS), so that a write that fails can
    // put the old content back. Only the part the new bytes overwrite is kept
    // for that, with the old size; the rest of the old content stays on disk
    // until the final SetEndOfFile. Others may read meanwhile, not write.
    if (const int error = openDiskFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS, file))
        return error;
    LARGE_INTEGER oldSize;
    if (!GetFileSizeEx(file.h, &oldSize))
        return static_cast<int>(GetLastError());
    std::string overwritten;
    if (!readStart(file.h, bytes.size(), overwritten))
        return static_cast<int>(GetLastError());
    const std::size_t written = writeAtStart(file.h, bytes.data(), bytes.size());
    if (written < bytes.size() || !setLength(file.h, static_cast<long long>(bytes.size()))) {
        const DWORD error = GetLastError();
        const std::size_t restore = std::min(written, overwritten.size());
        if (writeAtStart(file.h, overwritten.data(), restore) == restore)
            (void)setLength(file.h, oldSize.QuadPart);
        return static_cast<int>(error);
    }
    const HANDLE h = file.h;
    file.h = INVALID_HANDLE_VALUE;
    if (!CloseHandle(h))
        return static_cast<int>(GetLastError());
    return 0;
}

} // namespace osfile
