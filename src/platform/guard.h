#pragma once

#include "platform/services.h"

#include <functional>

// Runs one event handler. An AppError abandons the rest of it and its text is
// shown in the error box; nothing ever escapes into a Qt frame.
void runGuarded(Services &services, const std::function<void()> &handler);

// A slot for connect() that calls a member handler through the guard.
template <typename W>
auto guarded(W *window, void (W::*handler)())
{
    return [window, handler] { runGuarded(window->services(), [&] { (window->*handler)(); }); };
}
