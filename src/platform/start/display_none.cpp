// Windows, macOS and the browser: the system has its own display, always
// there for a program the login starts, and Qt reaches it without an X
// display to name.

#include "platform/start/display.h"

DisplayCheck checkDisplay(const QtArguments &)
{
    return {};
}
