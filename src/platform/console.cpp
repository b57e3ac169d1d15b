/*
 * Prepares what a program needs to talk to a terminal: open standard streams, arguments as
 * QStrings and text in the console's encoding. On Windows the parent's console is joined and set
 * to UTF-8, which is what consoleBytes() produces; elsewhere both directions use the local 8-bit
 * encoding.
 */
#include "platform/console.h"

#include <QtGlobal>

#ifndef _WIN32
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>
#endif

#if defined(Q_OS_WIN)
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The code page found before the switch to UTF-8; 0 means there is nothing to restore.
UINT consoleCodePage = 0;

void restoreCodePage()
{
    if (consoleCodePage != 0)
        SetConsoleOutputCP(consoleCodePage);
}

bool goesSomewhere(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void useParentConsole()
{
    // Asked before attaching, so that a stream redirected to a file or pipe keeps its target.
    const bool output = goesSomewhere(STD_OUTPUT_HANDLE);
    const bool error = goesSomewhere(STD_ERROR_HANDLE);
    if (output && error)
        return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!output)
        std::freopen("CONOUT$", "w", stdout);
    if (!error)
        std::freopen("CONOUT$", "w", stderr);
    // The console is shared with the parent and outlives this program, so its setting is saved
    // first and put back at exit.
    consoleCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    std::atexit(restoreCodePage);
}

QStringList programArguments(int, char **)
{
    QStringList args;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return args;
    for (int i = 1; i < count; ++i)
        args << QString::fromWCharArray(wide[i]);
    LocalFree(wide);
    return args;
}

QByteArray consoleBytes(const QString &text)
{
    return text.toUtf8();
}
#else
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
#endif

#ifndef _WIN32
void ensureStandardDescriptors()
{
    // With a number below 3 left closed, a file opened later could take it and receive output
    // meant for a standard stream.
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
#else
void ensureStandardDescriptors() {}
#endif
