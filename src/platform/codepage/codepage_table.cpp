// Code page 932 from the table of our own (cp932.h).

#include "platform/codepage/codepage.h"

#include "platform/codepage/cp932.h"

#include <QList>

QByteArray codePage932Character(QStringView character)
{
    const QList<uint> codePoints = character.toUcs4();
    return codePoints.size() == 1 ? cp932Character(codePoints.constFirst()) : QByteArray();
}

QString codePage932Text(const QByteArray &bytes)
{
    return cp932Text(bytes);
}
