// The console on POSIX systems (Linux, macOS, the browser): the locale's
// encoding, and standard descriptors that are never left closed.

#include "platform/start/console.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// A program on these systems is started from its console or has none: there
// is nothing to attach to.
void useParentConsole() {}

QStringList programArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

QByteArray consoleBytes(const QString &text)
{
    return text.toLocal8Bit();
}

void ensureStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lower ones are open by now, so this is the lowest free number:
        // fd itself.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}
