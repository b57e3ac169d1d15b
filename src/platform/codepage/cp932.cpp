/*
 * Converts between Unicode and code page 932 by binary search in two sorted tables, one for each
 * direction. Encoding takes one code point and returns its bytes, or nothing when there is no
 * entry; decoding walks a byte string and never fails, since what it cannot map becomes U+FFFD.
 * ASCII skips the tables both ways.
 */
#include "platform/codepage/cp932.h"

#include <algorithm>
#include <cstdint>

namespace {

struct Cp932Pair
{
    std::uint16_t key;
    std::uint16_t value;
};

#include "cp932_table.inc"

// The value for `key` in a table sorted by key, or -1.
template <std::size_t N>
int lookUp(const Cp932Pair (&table)[N], std::uint32_t key)
{
    const auto *end = table + N;
    const auto *it = std::lower_bound(table, end, key, [](const Cp932Pair &p, std::uint32_t k) { return p.key < k; });
    // Values are unsigned 16-bit numbers, so -1 cannot be mistaken for one.
    return it != end && it->key == key ? it->value : -1;
}

bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace

QByteArray cp932Character(char32_t codePoint)
{
    if (codePoint < 0x80)
        return QByteArray(1, static_cast<char>(codePoint));
    if (codePoint > 0xFFFF)
        return {};
    const int bytes = lookUp(cp932Encode, codePoint);
    if (bytes < 0)
        return {};
    if (bytes < 0x100)
        return QByteArray(1, static_cast<char>(bytes));
    // The high byte goes first: 0x82A0 becomes 0x82, 0xA0.
    QByteArray two(2, Qt::Uninitialized);
    two[0] = static_cast<char>(bytes >> 8);
    two[1] = static_cast<char>(bytes & 0xFF);
    return two;
}

QString cp932Text(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        if (b < 0x80) {
            text += QChar(b);
            continue;
        }
        int codePoint = -1;
        if (isLeadByte(b) && i + 1 < bytes.size()) {
            const auto trail = static_cast<unsigned char>(bytes.at(i + 1));
            codePoint = lookUp(cp932Decode, (static_cast<std::uint32_t>(b) << 8) | trail);
            // The trail byte is consumed only if the pair is found; otherwise it is read again as
            // a character of its own.
            if (codePoint >= 0)
                ++i;
        } else {
            codePoint = lookUp(cp932Decode, b);
        }
        text += QChar(codePoint >= 0 ? static_cast<char16_t>(codePoint) : u'\uFFFD');
    }
    return text;
}
