// The program itself, started exactly as main() starts it, reporting when its
// main window is first painted.
#include "windows/U_Main.h"
#include "probe_common.h"
#include "shell/application.h"
#include "shell/start/program.h"

#include <string_view>

int main(int argc, char **argv)
{
    static probe::FirstPaint watcher(probe::idleMode(argc, argv));
    // The program takes no options of the probe's own.
    int programArgc = 0;
    for (int i = 0; i < argc; ++i)
        if (i == 0 || std::string_view(argv[i]) != "--idle")
            argv[programArgc++] = argv[i];
    argv[programArgc] = nullptr;
    return runProgram(programArgc, argv, [](Application &app) { app.F_Main->installEventFilter(&watcher); });
}
