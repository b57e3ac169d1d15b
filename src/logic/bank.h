#pragma once

#include <QString>
#include <QStringList>

// The question bank: four categories of 20 entry slots each, constant from
// program start to end. Every lookup takes a category 0..3 and an entry number
// 1..20 and raises the range error outside them.
namespace bank {

inline constexpr int categoryCount = 4;
inline constexpr int entryCount = 20;

// The prompt text, e.g. "t>kg"; empty for an empty entry.
QString Mondai(int category, int entry);
// The answer text, e.g. "1t=1000kg".
QString Kaitou(int category, int entry);
// Index into the multiplier list of the item the left list must show.
int SeikaiLB1(int category, int entry);
// The same for the right list.
int SeikaiLB2(int category, int entry);
// Whether the entry has a prompt text.
bool isNonEmpty(int category, int entry);

// "重さ長さ", "面積", "体積", "水の重さ": the items of both category groups.
const QStringList &categoryNames();
// "1", "10", "100", "1000", "10000", "1000000": the multiplier list.
const QStringList &multipliers();

} // namespace bank
