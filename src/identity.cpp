#include "identity.h"

#include "platform/error.h"

// Filled in with the identity file work.
QByteArray firstLine(const QByteArray &content)
{
    return content;
}
QByteArray identityRead(const Services &) { return QByteArrayLiteral("Z"); }
void identityWrite(const Services &, const QByteArray &) {}
bool isUnregisteredMarker(const QByteArray &text) { return text == "Z"; }
int studentNumber(const QByteArray &) { return 0; }
QString studentLetter(int) { return {}; }
QByteArray toShiftJis(const QString &text) { return text.toLatin1(); }
QString fromShiftJis(const QByteArray &bytes) { return QString::fromLatin1(bytes); }
QByteArray identitySteps(Services &services, qint32 &) { return identityRead(services); }
