#pragma once

#include "platform/errortexts.h"

#include <QString>

#include <optional>

// The one error type of the program. It is thrown only inside our own code and
// always caught by the guard (guard.h) before it could reach a Qt frame: the
// rest of the handler is abandoned and the text is shown in the error box.
// The texts themselves are listed in errortexts.h.
class AppError
{
public:
    explicit AppError(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

[[noreturn]] void raiseError(const QString &text);
[[noreturn]] void raiseRangeError();
[[noreturn]] void raiseOverflow();

// The text the error box shows: a full stop is added when the last character
// sorts above "." in byte order (every non-ASCII character does, since its
// first byte in Shift-JIS is 0x81 or above).
QString errorBoxText(const QString &text);

// Holds back the failure of one step so that a handler can finish its other
// steps and report the failure after them: a sound cue that cannot play must
// not cut a time-up or a judgement short. Only the first failure is kept.
class HeldError
{
public:
    template <typename F>
    void run(F step)
    {
        try {
            step();
        } catch (const AppError &e) {
            if (!m_held)
                m_held = e;
        }
    }
    // Raises the failure held, if any, and forgets it.
    void raiseIfAny()
    {
        if (!m_held)
            return;
        const AppError held = *m_held;
        m_held.reset();
        throw held;
    }
    void clear() { m_held.reset(); }

private:
    std::optional<AppError> m_held;
};
