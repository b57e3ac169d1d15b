#pragma once

#include "platform/start/qtstart.h"

#include <QString>

// Whether a window can open, asked before the application object is made:
// without a display Qt would stop the program with a long plugin message and
// an abort, so the programs check first and say it in one line.
struct DisplayCheck
{
    enum Result {
        Ready, // a display to use, or a Qt platform chosen that needs none
        NoneNamed, // no display named (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM unset)
        Unreachable, // an X display named that does not answer or refuses this user
    };
    Result result = Ready;
    // The X display that could not be reached, as named.
    QString display;
    // Why, for Unreachable: the server's words when it answered and refused
    // ("Authorization required, but no authorization protocol specified"),
    // otherwise "it is not running, or this login may not use it".
    QString reason;
};

// `qt` gives -platform and -display from the command line, when given. On
// Linux (display_linux.cpp) an X display that Qt would use is opened and
// closed again; elsewhere (display_none.cpp) the answer is Ready.
DisplayCheck checkDisplay(const QtArguments &qt);
