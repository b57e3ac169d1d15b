#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

// The one error type of the program. It is thrown only inside our own code and
// always caught by the guard (guard.h) before it could reach a Qt frame: the
// rest of the handler is abandoned and the text is shown in the error box.
class AppError
{
public:
    explicit AppError(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

namespace errtext {
inline const QString overflow = QStringLiteral("整数のｵｰﾊﾞｰﾌﾛｰ");
inline const QString range = QStringLiteral("範囲ﾁｪｯｸｴﾗｰ");
inline const QString noDevice = QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません");
inline const QString cannotFocus = QStringLiteral("使用不可または非表示のウィンドウにフォーカスを設定できません");
} // namespace errtext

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

// Integer arithmetic that traps on overflow: a counter or position that would
// overflow raises "整数のｵｰﾊﾞｰﾌﾛｰ" instead of wrapping round.
template <typename T>
T checkedAdd(T a, T b)
{
    T r;
    if (__builtin_add_overflow(a, b, &r))
        raiseOverflow();
    return r;
}

template <typename T>
T checkedSub(T a, T b)
{
    T r;
    if (__builtin_sub_overflow(a, b, &r))
        raiseOverflow();
    return r;
}

template <typename T>
T checkedMul(T a, T b)
{
    T r;
    if (__builtin_mul_overflow(a, b, &r))
        raiseOverflow();
    return r;
}

// Integer division; dividing by zero is reported like any other arithmetic
// fault. The program's one division (the correct-answer rate) always has at
// least one answer or time-up to divide by; the check stays because without
// it a zero divisor would crash the program instead of showing an error box.
qint32 checkedDiv(qint32 a, qint32 b);

// Range check of a value against its declared range.
template <typename T>
T checkedRange(T value, T lo, T hi)
{
    if (value < lo || value > hi)
        raiseRangeError();
    return value;
}

// A signed 8-bit variable (-128..127): every store is range checked.
class Int8
{
public:
    Int8() = default;
    Int8(int v) { *this = v; } // NOLINT: used like a plain integer
    Int8 &operator=(int v)
    {
        m_value = static_cast<std::int8_t>(checkedRange(v, -128, 127));
        return *this;
    }
    operator int() const { return m_value; } // NOLINT
    int value() const { return m_value; }

private:
    std::int8_t m_value = 0;
};

// A fixed array indexed Lo..Hi whose every access is range checked.
template <typename T, int Lo, int Hi>
class RangedArray
{
public:
    T &operator[](int i) { return m_data[index(i)]; }
    const T &operator[](int i) const { return m_data[index(i)]; }

private:
    static std::size_t index(int i) { return static_cast<std::size_t>(checkedRange(i, Lo, Hi) - Lo); }
    std::array<T, Hi - Lo + 1> m_data{};
};
