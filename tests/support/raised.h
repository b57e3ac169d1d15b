#pragma once

#include "platform/error.h"

#include <QString>

// Runs f and gives the text of the error it raised, or a null string when it
// raised none.
template <typename F>
QString errorOf(F f)
{
    try {
        f();
    } catch (const AppError &e) {
        return e.text();
    }
    return {};
}
