// The identity file's operations through the POSIX calls: Linux and macOS on
// a disk, and the browser on its in-memory file system, where a written file
// is then handed over to the browser's storage (storage.h).

#include "platform/files/osfile.h"
#include "platform/files/osfile_posix.h"
#include "platform/files/storage.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Whether the folder that `path` names a file in exists: it tells a missing
// file (2) from a missing path (3).
bool folderOfExists(const osfile::Path &path)
{
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
        : slash == 0                                      ? std::string("/")
                                                          : path.substr(0, slash);
    struct stat st
    {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int failure(int err, const osfile::Path &path)
{
    return systemErrorCode(err, folderOfExists(path));
}

// Closes a descriptor when it goes out of scope.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens `path` only if it is, or becomes, a regular file. Something else in
// its place (a folder, a named pipe, a device) is refused with EISDIR, which
// maps to access denied as a folder does, before it is opened: opening a
// named pipe would wait for a writer, and opening a device may act on it.
// The open itself does not wait either (O_NONBLOCK), and the descriptor is
// checked again, in case the name was replaced in between. Returns -1 with
// errno set on failure.
int openRegular(const osfile::Path &path, int flags)
{
    struct stat st
    {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return -1;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EISDIR;
    if (err != 0) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// Reads up to `size` bytes from offset 0 (fewer at the end of the file).
bool readStart(int fd, std::size_t size, std::string &out)
{
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    return true;
}

// Writes the bytes at offset 0. Returns how many were written before a
// failure (all of them on success); errno tells the failure.
std::size_t writeAtStart(int fd, const char *bytes, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace

int systemErrorCode(int err, bool folderExists)
{
    switch (err) {
    case ENOENT:
        return folderExists ? 2 : 3; // file not found / path not found
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5; // access denied
    case EMFILE:
    case ENFILE:
        return 4;
    case EBUSY:
    case ETXTBSY:
        return 32; // sharing violation
    case ENOSPC:
    case EDQUOT:
        return 112; // disk full
    case EIO:
        return 31; // device not functioning (EIO's own number is 5, access denied there)
    default:
        return err;
    }
}

namespace osfile {

int readFirstLine(const Path &path, std::size_t limit, std::string &line)
{
    line.clear();
    Fd file;
    file.fd = openRegular(path, O_RDONLY);
    if (file.fd < 0)
        return failure(errno, path);
    // Block by block up to the line's end: a CR, a byte 26, the end of the
    // file, or `limit` bytes. A huge file is never read whole.
    char buffer[4096];
    while (line.size() < limit) {
        const std::size_t wanted = std::min(sizeof buffer, limit - line.size());
        const ssize_t n = ::read(file.fd, buffer, wanted);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failure(errno, path);
        }
        if (n == 0)
            break;
        if (appendUpToLineEnd(line, buffer, buffer + n))
            break;
    }
    return 0;
}

int writeWhole(const Path &path, const std::string &bytes)
{
    Fd file;
    // Opened without truncating, so that a write that fails can put the old
    // content back. Only the part the new bytes overwrite is kept for that,
    // with the old size; the rest of the old content stays on disk until the
    // final truncation.
    file.fd = openRegular(path, O_RDWR | O_CREAT);
    if (file.fd < 0)
        return failure(errno, path);
    struct stat st
    {};
    if (::fstat(file.fd, &st) != 0)
        return failure(errno, path);
    std::string overwritten;
    if (!readStart(file.fd, bytes.size(), overwritten))
        return failure(errno, path);
    // Where the file still has to be handed over, the whole old content (a
    // file in memory, and Data.txt is a few bytes), to put back when the
    // storage refuses the new one.
    std::string whole;
    if (needsHandOver() && !readStart(file.fd, static_cast<std::size_t>(st.st_size), whole))
        return failure(errno, path);
    const std::size_t written = writeAtStart(file.fd, bytes.data(), bytes.size());
    if (written < bytes.size() || ::ftruncate(file.fd, static_cast<off_t>(bytes.size())) != 0) {
        const int err = errno;
        const std::size_t restore = std::min(written, overwritten.size());
        if (writeAtStart(file.fd, overwritten.data(), restore) == restore)
            (void)::ftruncate(file.fd, st.st_size);
        return failure(err, path);
    }
    // The file is kept only once the lasting storage holds it. When that
    // refuses, the old content is put back, so that what the program reads
    // afterwards is what the storage holds.
    if (needsHandOver()) {
        if (const int code = handOver()) {
            if (writeAtStart(file.fd, whole.data(), whole.size()) == whole.size())
                (void)::ftruncate(file.fd, static_cast<off_t>(whole.size()));
            return code;
        }
    }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0)
        return failure(errno, path);
    return 0;
}

} // namespace osfile
