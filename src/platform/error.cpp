#include "platform/error.h"

void raiseError(const QString &text)
{
    throw AppError(text);
}

void raiseRangeError()
{
    throw AppError(errtext::range);
}

void raiseOverflow()
{
    throw AppError(errtext::overflow);
}

QString errorBoxText(const QString &text)
{
    if (!text.isEmpty() && text.back().unicode() > u'.')
        return text + u'.';
    return text;
}

qint32 checkedDiv(qint32 a, qint32 b)
{
    if (b == 0)
        raiseError(QStringLiteral("0 による除算"));
    if (a == std::numeric_limits<qint32>::min() && b == -1)
        raiseOverflow();
    return a / b;
}
