#pragma once

// The rules of a self-study test that need no window: its length, the drawn
// order of its prompts and where a missed prompt comes back.

#include "platform/checked.h"

#include <QtGlobal>

#include <random>

// The order list of a test: position i (1 to the test length) holds the entry
// number asked i-th.
using OrderList = RangedArray<qint32, 0, 1000>;

// Test length of a category: as many prompts as it has non-empty entries.
// 0 for a category outside 0..3. The window's radio group always has one of
// its four items selected, so that answer is not met in use; it stays so that
// Reset keeps the progress bar's maximum as it was rather than setting it to
// a length no category has.
int testLength(int category);

// Draws a random order of the category's non-empty entries into positions
// 1..length: each position draws 1..20 until the entry is non-empty and not
// already in the order.
void drawOrder(OrderList &junban, int category, int length, std::mt19937 &random);

// Puts the missed entry at `ichi` back three places, or last when fewer than
// three follow; the entries in between each move one place forward.
void requeue(OrderList &junban, int ichi, int length);
