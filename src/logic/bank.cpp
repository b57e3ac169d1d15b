/*
 * Answers each question about a drill entry from one constant table of unit conversions. The five
 * accessors all go through lookup, which checks the category and entry number before touching the
 * table. The indexes stored with an entry are positions in multipliers(), and the table's first
 * index follows the order of categoryNames(), so a change of order in either list must be matched
 * in the table. Nothing is modified after it is built, so calls may come in any order.
 */
#include "logic/bank.h"

#include "platform/checked.h"

#include <cstdint>

namespace bank {
namespace {

// One slot of a category. Slots n and n + 10 hold the two directions of the same conversion, such
// as "t>kg" in slot 1 and "kg>t" in slot 11, and unused slots stay in place to keep that
// numbering.
struct Entry
{
    const char *mondai;
    const char *kaitou;
    // Both indexes are positions in multipliers(), not powers of ten: "1km2=1000000m2" holds 0 and
    // 5, for "1" and "1000000". In each slot at least one of them is 0, and in an equality such as
    // "1kL=1m3" both are.
    std::int8_t seikaiLB1;
    std::int8_t seikaiLB2;
};

// Indexed [category][entry - 1]. The texts are stored exactly as they are
// shown, trailing spaces and all ("kg>g ", "m3> kL", "1000ml=1L", "kg(L)>kLl").
constexpr Entry table[categoryCount][entryCount] = {
    {
        // 0
        {"t>kg", "1t=1000kg", 0, 3}, // 1
        {"kg>g ", "1kg=1000g ", 0, 3}, // 2
        {"g>mg", "1g=1000mg", 0, 3}, // 3
        {"km>m ", "1km=1000m ", 0, 3}, // 4
        {"m>cm", "1m=100cm", 0, 2}, // 5
        {"cm>mm", "1cm=10mm", 0, 1}, // 6
        {"g>mg", "1g=1000mg", 0, 3}, // 7
        {"", "", 0, 0}, // 8
        {"", "", 0, 0}, // 9
        {"", "", 0, 0}, // 10
        {"kg>t", "1000kg=1t", 3, 0}, // 11
        {"g>kg", "1000g=1kg", 3, 0}, // 12
        {"mg>g", "1000mg=1g", 3, 0}, // 13
        {"m>km", "1000m=1km", 3, 0}, // 14
        {"cm>m", "100cm=1m", 2, 0}, // 15
        {"mm>cm", "10mm=1cm", 1, 0}, // 16
        {"mg>g", "1000mg=1g", 3, 0}, // 17
        {"", "", 0, 0}, // 18
        {"", "", 0, 0}, // 19
        {"", "", 0, 0}, // 20
    },
    {
        // 1
        {"km2>ha", "1km2=100ha", 0, 2}, // 1
        {"ha>a", "1ha=100a", 0, 2}, // 2
        {"a>m2", "1a=100m2", 0, 2}, // 3
        {"m2>cm2", "1m2=10000cm2", 0, 4}, // 4
        {"km2>a", "1km2=10000a", 0, 4}, // 5
        {"ha>m2", "1ha=10000m2", 0, 4}, // 6
        {"km2>m2", "1km2=1000000m2", 0, 5}, // 7
        {"", "", 0, 0}, // 8
        {"", "", 0, 0}, // 9
        {"", "", 0, 0}, // 10
        {"ha>km2", "100ha=1km2", 2, 0}, // 11
        {"a>ha", "100a=1ha", 2, 0}, // 12
        {"m2>a", "100m2=1a", 2, 0}, // 13
        {"cm2>m2", "10000cm2=1m2", 4, 0}, // 14
        {"a>km2", "10000a=1km2", 4, 0}, // 15
        {"m2>ha", "10000m2=1ha", 4, 0}, // 16
        {"m2>km2", "1000000m2=1km2", 5, 0}, // 17
        {"", "", 0, 0}, // 18
        {"", "", 0, 0}, // 19
        {"", "", 0, 0}, // 20
    },
    {
        // 2
        {"kL>L", "1kL=1000L", 0, 3}, // 1
        {"L>dL", "1L=10dL", 0, 1}, // 2
        {"L>mL", "1L=1000mL", 0, 3}, // 3
        {"dL>mL", "1dL=100mL", 0, 2}, // 4
        {"m3>cm3", "1m3=1000000cm3", 0, 5}, // 5
        {"m3>L", "1m3=1000L", 0, 3}, // 6
        {"L>cm3", "1L=1000cm3", 0, 3}, // 7
        {"dL>cm3", "1dL=100cm3", 0, 2}, // 8
        {"kL>m3", "1kL=1m3", 0, 0}, // 9
        {"mL>cm3", "1mL=1cm3", 0, 0}, // 10
        {"L>kL", "1000L=1kL", 3, 0}, // 11
        {"dL>L", "10dL=1L", 1, 0}, // 12
        {"mL>L", "1000ml=1L", 3, 0}, // 13
        {"mL>dL", "100mL=1dL", 2, 0}, // 14
        {"cm3>m3", "1000000cm3=1m3", 5, 0}, // 15
        {"L>m3", "1000L=1m3", 3, 0}, // 16
        {"cm3>L", "1000cm3=1L", 3, 0}, // 17
        {"cm3>dL", "100cm3=1dL", 2, 0}, // 18
        {"m3> kL", "1m3= 1kL", 0, 0}, // 19
        {"cm3> mL", "1cm3= 1mL", 0, 0}, // 20
    },
    {
        // 3
        {"kL>kg(L)", "1kL=1000kg(L)", 0, 3}, // 1
        {"L>g(mL)", "1L=1000g(mL)", 0, 3}, // 2
        {"dL>kg(L)", "10dL=1kg(L)", 1, 0}, // 3
        {"dL>g(mL)", "1dL=100g(mL)", 0, 2}, // 4
        {"mL>kg(L)", "1000mL=1kg(L)", 3, 0}, // 5
        {"m3>kg(L)", "1m3=1000kg(L)", 0, 3}, // 6
        {"cm3>kg(L)", "1000cm3=1kg(L)", 3, 0}, // 7
        {"L>t(kL)", "1000L=1t(kL)", 3, 0}, // 8
        {"", "", 0, 0}, // 9
        {"", "", 0, 0}, // 10
        {"kg(L)>kLl", "1000kg(L)=1kL", 3, 0}, // 11
        {"g(mL)>L", "1000g(mL)=1L", 3, 0}, // 12
        {"kg(L)>dL", "1kg(L)=10dL", 0, 1}, // 13
        {"g(mL)>dL", "100g(mL)=1dL", 2, 0}, // 14
        {"kg(L)>mL", "1kg(L)=1000mL", 0, 3}, // 15
        {"kg(L)>m3", "1000kg(L)=1m3", 3, 0}, // 16
        {"kg(L)>cm3", "1kg(L)=1000cm3", 0, 3}, // 17
        {"t(kL)>L", "1t(kL)=1000L", 0, 3}, // 18
        {"", "", 0, 0}, // 19
        {"", "", 0, 0}, // 20
    },
};

const Entry &lookup(int category, int entry)
{
    checkedRange(category, 0, categoryCount - 1);
    checkedRange(entry, 1, entryCount);
    // Entry numbers start at 1 but the array at 0, so category 2, entry 5 reads table[2][4],
    // "m3>cm3".
    return table[category][entry - 1];
}

} // namespace

// The table's texts are plain ASCII, which Latin-1 decoding keeps as it is; Japanese text put
// there would not survive it.
QString Mondai(int category, int entry)
{
    return QString::fromLatin1(lookup(category, entry).mondai);
}

QString Kaitou(int category, int entry)
{
    return QString::fromLatin1(lookup(category, entry).kaitou);
}

// For category 1, entry 14 ("10000cm2=1m2") this gives 4, the list item "10000", and SeikaiLB2
// gives 0, the item "1".
int SeikaiLB1(int category, int entry)
{
    return lookup(category, entry).seikaiLB1;
}

int SeikaiLB2(int category, int entry)
{
    return lookup(category, entry).seikaiLB2;
}

// An empty prompt alone marks an unused slot; its indexes are 0 as well, but so are those of some
// real entries. drawOrder skips such slots and raises the range error if asked for more prompts
// than there are filled ones, so filling or emptying a slot also means adjusting testLength.
bool isNonEmpty(int category, int entry)
{
    return lookup(category, entry).mondai[0] != '\0';
}

const QStringList &categoryNames()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList names{QStringLiteral("重さ長さ"), QStringLiteral("面積"), QStringLiteral("体積"),
                                   QStringLiteral("水の重さ")};
    return names;
}

const QStringList &multipliers()
{
    // There is no "100000", so position 5 is "1000000". An item inserted before the end would
    // shift the positions that the table's indexes rely on.
    static const QStringList items{QStringLiteral("1"),    QStringLiteral("10"),    QStringLiteral("100"),
                                   QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("1000000")};
    return items;
}

} // namespace bank
