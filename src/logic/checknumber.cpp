/*
 * Works in 64 bits so that large inputs cannot overflow the sum.
 */
#include "logic/checknumber.h"

int checkNumber(int day, int studentNumber, int category)
{
    const qint64 sum = qint64(studentNumber) * 37 + qint64(day) * 11 + qint64(category) * 25;
    // A negative sum leaves a negative remainder: -30 becomes 70 here.
    return static_cast<int>(((sum % 100) + 100) % 100);
}

QString completionMessage(int day, int studentNumber, int category)
{
    return QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'))
        + QString::number(checkNumber(day, studentNumber, category));
}
