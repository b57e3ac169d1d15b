#pragma once

#include <functional>

class Application;
class QIcon;

// The program's start, one file for each kind of system: program_desktop.cpp
// (Linux, macOS, Windows) and program_web.cpp (the browser).

// The program body: the program title, the three windows in their order, the
// event loop until the main window is closed. `afterStart`, when given, runs
// once the windows exist, just before the event loop (the benchmark's probe
// uses it to watch the first paint).
int runProgram(int argc, char **argv, const std::function<void(Application &)> &afterStart = {});

// What the program sets on its application object before the first window:
// the program title, the end of the program only by the main window, and
// Qt's own texts (the letter prompt's buttons) in Japanese.
void prepareApplication();

// The browser's: loads the fonts that come inside the page's program and
// makes the Gothic the application's font (program_web.cpp; the teacher's
// check page calls it too).
void loadPageFonts();

// The browser's: the program's icon for the title bars Qt draws in the page
// (program_web.cpp; the teacher's check page uses it too).
QIcon pageWindowIcon();
