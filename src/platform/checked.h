#pragma once

#include "platform/error.h"

#include <QtGlobal>
#include <QtNumeric>

#include <array>
#include <cstddef>
#include <cstdint>

// Arithmetic and storage that never go wrong silently: an overflow raises
// "整数のｵｰﾊﾞｰﾌﾛｰ" and a value or index outside its range "範囲ﾁｪｯｸｴﾗｰ", shown in
// the error box like any other failure.

// Integer arithmetic that traps on overflow: a counter or position that would
// overflow raises "整数のｵｰﾊﾞｰﾌﾛｰ" instead of wrapping round. Qt's own overflow
// checks use the compiler's built-ins with GCC and Clang and their own code
// with MSVC, so every compiler the presets name builds this.
template <typename T>
T checkedAdd(T a, T b)
{
    T r;
    if (qAddOverflow(a, b, &r))
        raiseOverflow();
    return r;
}

template <typename T>
T checkedSub(T a, T b)
{
    T r;
    if (qSubOverflow(a, b, &r))
        raiseOverflow();
    return r;
}

template <typename T>
T checkedMul(T a, T b)
{
    T r;
    if (qMulOverflow(a, b, &r))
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
