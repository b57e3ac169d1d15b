#pragma once

// Whether a window can open: on Linux and the BSDs a display server must be
// named (DISPLAY or WAYLAND_DISPLAY), or a Qt platform chosen (QT_QPA_PLATFORM,
// for example "offscreen"). Without one Qt would stop the program with a long
// plugin message, so the programs check first and say it in one line.
bool haveDisplay();

// While one lives, the warning Qt's start-up prints when XDG_RUNTIME_DIR is
// not set is dropped; every other message goes on as before. A command-line
// tool started from a terminal without a desktop session never uses that
// folder, and the line would read to a teacher as a fault. Make one before
// such a tool's application object and keep it while the tool runs.
class RuntimeDirWarningFilter
{
public:
    RuntimeDirWarningFilter();
    ~RuntimeDirWarningFilter();
    RuntimeDirWarningFilter(const RuntimeDirWarningFilter &) = delete;
    RuntimeDirWarningFilter &operator=(const RuntimeDirWarningFilter &) = delete;
};
