// The program itself, started exactly as main() starts it, reporting when its
// main window is first painted.
#include "U_Main.h"
#include "probe_common.h"
#include "shell/application.h"
#include "shell/program.h"

#include <string_view>

int main(int argc, char **argv)
{
    static probe::FirstPaint watcher(probe::idleMode(argc, argv));
    return runProgram(argc, argv, [](Application &app) { app.F_Main->installEventFilter(&watcher); });
}
