// Linux: the X display is opened the way Qt's own xcb platform opens it, and
// libxcb's own line on standard error is caught (fcntl, unistd).

#include "platform/start/display.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

// While one lives, what is written to standard error goes into a pipe
// instead; text() gives it back. A write that would fill the pipe is cut
// short rather than blocking.
class StandardErrorCatch
{
public:
    StandardErrorCatch()
    {
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_saved < 0 || ::dup2(m_pipe[1], STDERR_FILENO) < 0)
            restore();
    }
    ~StandardErrorCatch() { restore(); }
    StandardErrorCatch(const StandardErrorCatch &) = delete;
    StandardErrorCatch &operator=(const StandardErrorCatch &) = delete;

    // Puts standard error back and gives what was caught, as one line.
    QString text()
    {
        restore();
        QByteArray caught;
        if (m_pipe[0] >= 0) {
            char buffer[1024];
            ssize_t n;
            while ((n = ::read(m_pipe[0], buffer, sizeof buffer)) > 0)
                caught.append(buffer, n);
            ::close(m_pipe[0]);
            m_pipe[0] = -1;
        }
        return QString::fromLocal8Bit(caught).simplified();
    }

private:
    void restore()
    {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        if (m_pipe[1] >= 0) {
            ::close(m_pipe[1]);
            m_pipe[1] = -1;
        }
    }

    int m_pipe[2] = {-1, -1};
    int m_saved = -1;
};

// Opens and closes the X display `name` (DISPLAY when empty), with the X
// authority Qt would use; false when it does not answer or refuses. A server
// that refuses gives its reason ("Authorization required, ..."), which libxcb
// writes to standard error itself: it comes back in `reason` instead.
bool xDisplayAnswers(const QString &name, QString &reason)
{
    const QByteArray local = name.toLocal8Bit();
    StandardErrorCatch catcher;
    xcb_connection_t *connection = xcb_connect(local.isEmpty() ? nullptr : local.constData(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    reason = catcher.text();
    return answers;
}

} // namespace

DisplayCheck checkDisplay(const QtArguments &qt)
{
    DisplayCheck check;
    const QString platform = !qt.platform.isEmpty() ? qt.platform : qEnvironmentVariable("QT_QPA_PLATFORM");
    const QString display = !qt.display.isEmpty() ? qt.display : qEnvironmentVariable("DISPLAY");
    bool usesX = false;
    if (!platform.isEmpty()) {
        // A platform chosen by name. Only X alone ("xcb", perhaps with its
        // settings after a colon) is opened here; Qt tries a list of
        // platforms ("wayland;xcb") in turn, and the others (offscreen, a
        // frame buffer, Wayland) need no X display.
        usesX
            = !platform.contains(QLatin1Char(';')) && platform.section(QLatin1Char(':'), 0, 0) == QLatin1String("xcb");
    } else if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // No platform chosen and no Wayland session: Qt uses X.
        if (display.isEmpty()) {
            check.result = DisplayCheck::NoneNamed;
            return check;
        }
        usesX = true;
    }
    if (!usesX)
        return check;
    if (display.isEmpty()) {
        check.result = DisplayCheck::NoneNamed;
        return check;
    }
    if (!xDisplayAnswers(display, check.reason)) {
        check.result = DisplayCheck::Unreachable;
        check.display = display;
        if (check.reason.isEmpty())
            check.reason = QStringLiteral("it is not running, or this login may not use it");
    }
    return check;
}
