#pragma once

// Whether a window can open: on Linux and the BSDs a display server must be
// named (DISPLAY or WAYLAND_DISPLAY), or a Qt platform chosen (QT_QPA_PLATFORM,
// for example "offscreen"). Without one Qt would stop the program with a long
// plugin message, so the programs check first and say it in one line.
bool haveDisplay();
