#include "shell/program.h"

#include "platform/real_services.h"
#include "platform/services.h"
#include "shell/application.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display Qt would only print a plugin error; say what to do instead.
bool haveDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

} // namespace

int runProgram(int argc, char **argv, const std::function<void(Application &)> &afterStart)
{
    if (!haveDisplay()) {
        std::fputs("norumito: no display found; run it under a virtual display: "
                   "xvfb-run -a -s \"-screen 0 1280x800x24\" ./norumito\n",
                   stderr);
        return 1;
    }
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(programTitle());
    // Only closing the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    RealServices real;
    Application app(real.services());
    app.start();
    if (afterStart)
        afterStart(app);
    return QApplication::exec();
}
