// The program body on the desktop (Linux, macOS, Windows): the command line,
// the display check, one copy for each working folder, the working folder, and
// the windows until the main window is closed.

#include "shell/start/program.h"

#include "platform/start/console.h"
#include "platform/start/display.h"
#include "platform/start/qtstart.h"
#include "platform/real_services.h"
#include "platform/services.h"
#include "shell/application.h"
#include "shell/options.h"
#include "shell/singleinstance.h"
#include "shell/userfolder.h"

#include <QApplication>

#include <cstdio>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(consoleBytes(text).constData(), stream);
    std::fflush(stream);
}

// No display to open the windows on.
constexpr int exitNoDisplay = 1;

} // namespace

int runProgram(int argc, char **argv, const std::function<void(Application &)> &afterStart)
{
    // Files the program opens (Data.txt, the one-copy lock) must not take
    // the place of a standard stream the starter left closed.
    ensureStandardDescriptors();
    useParentConsole();
    const QStringList args = programArguments(argc, argv);
    const ProgramOptions options = parseOptions(args);
    switch (options.action) {
    case ProgramOptions::Action::Help:
        print(stdout, usageText());
        return exitOk;
    case ProgramOptions::Action::Version:
        print(stdout, versionText());
        return exitOk;
    case ProgramOptions::Action::Usage:
        print(stderr, QStringLiteral("norumito: %1\n\n").arg(options.problem) + usageText());
        return exitUsage;
    case ProgramOptions::Action::Run:
        break;
    }

    const DisplayCheck display = checkDisplay(options.qt);
    switch (display.result) {
    case DisplayCheck::Ready:
        break;
    case DisplayCheck::NoneNamed:
        print(stderr,
              QStringLiteral("norumito: no display found; run it under a virtual display: "
                             "xvfb-run -a -s \"-screen 0 1280x800x24\" ./norumito\n"));
        return exitNoDisplay;
    case DisplayCheck::Unreachable:
        print(stderr,
              QStringLiteral("norumito: the display %1 cannot be reached (%2)\n").arg(display.display, display.reason));
        return exitNoDisplay;
    }
    // Qt takes its own options (-platform, -display, ...) from argv here.
    QApplication qapp(argc, argv);
    prepareApplication();

    RealServices real;
    if (options.userFolder)
        useUserFolder(real.services());
    // One copy for each working folder: a second start on it brings the
    // running copy's window to the front and ends here, before any window.
    SingleInstance instance(real.services().workDir);
    if (instance.claim() == SingleInstance::Claim::AlreadyRunning)
        return exitOk;
    Application app(real.services());
    QObject::connect(&instance, &SingleInstance::knocked, &instance, [&app] { app.bringToFront(); });
    app.start();
    if (afterStart)
        afterStart(app);
    return QApplication::exec();
}
