/*
 * Divides only after ruling out both failing cases.
 */
#include "platform/checked.h"

#include <limits>

qint32 checkedDiv(qint32 a, qint32 b)
{
    if (b == 0)
        raiseError(errtext::divideByZero);
    // The quotient would be 2147483648, one above the largest qint32.
    if (a == std::numeric_limits<qint32>::min() && b == -1)
        raiseOverflow();
    return a / b;
}
