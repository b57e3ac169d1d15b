/*
 * Throws AppError and punctuates error box texts.
 */
#include "platform/error.h"
#include "platform/errortexts.h"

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
    // "I/O ｴﾗｰ (5)" stays unchanged, because ")" sorts below ".".
    if (!text.isEmpty() && text.back().unicode() > u'.')
        return text + u'.';
    return text;
}
