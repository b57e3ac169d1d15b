#include "logic/selfstudy.h"

#include "logic/bank.h"

int testLength(int category)
{
    switch (category) {
    case 0:
    case 1:
        return 14;
    case 2:
        return 20;
    case 3:
        return 16;
    default:
        return 0;
    }
}

void drawOrder(OrderList &junban, int category, int length, std::mt19937 &random)
{
    // The rejection draw below would never end if the category had fewer
    // non-empty entries than positions to fill.
    int available = 0;
    for (int entry = 1; entry <= bank::entryCount; ++entry)
        if (bank::isNonEmpty(category, entry))
            ++available;
    if (length > available)
        raiseRangeError();

    std::uniform_int_distribution<int> draw(0, bank::entryCount - 1);
    for (int i = 1; i <= length; ++i) {
        for (;;) {
            const qint32 r = draw(random) + 1;
            junban[i] = r;
            bool rejected = !bank::isNonEmpty(category, r);
            for (int j = 1; j < i && !rejected; ++j)
                rejected = junban[j] == r;
            if (!rejected)
                break;
        }
    }
}

void requeue(OrderList &junban, int ichi, int length)
{
    const qint32 missed = junban[ichi];
    // The missed prompt goes three places on, or to the last place.
    const int target = ichi < checkedSub(length, 3) ? checkedAdd(ichi, 3) : length;
    for (int p = ichi; p < target; ++p)
        junban[p] = junban[checkedAdd(p, 1)];
    junban[target] = missed;
}
