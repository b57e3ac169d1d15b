#include "logic/identity.h"

#include "platform/checked.h"
#include "platform/errortexts.h"
#include "platform/codepage/codepage.h"
#include "platform/files/filename.h"
#include "platform/files/osfile.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

const QString fileName = QStringLiteral("Data.txt");
const QString letterPrompt = QStringLiteral("生徒番号のアルファベットを半角大文字で入力してください");
// The most of a first line that is read: far more than the letter prompt can
// write (255 characters, at most 510 bytes). A longer line can only be some
// text that is neither the marker nor a student letter, and so is the start
// of it; a huge file is never read whole.
constexpr std::size_t firstLineLimit = 64 * 1024;

} // namespace

QString ioErrorText(int code)
{
    switch (code) {
    case 2:
        return errtext::fileNotFound;
    case 3:
        return errtext::badFileName;
    case 5:
        return errtext::accessDenied;
    default:
        return errtext::ioError(code);
    }
}

QByteArray identityRead(const Services &services)
{
    std::string line;
    if (const int code = osfile::readFirstLine(osfilePath(services.pathOf(fileName)), firstLineLimit, line))
        raiseError(ioErrorText(code));
    return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
}

void identityWrite(const Services &services, const QByteArray &text)
{
    if (const int code = osfile::writeWhole(osfilePath(services.pathOf(fileName)), text.toStdString()))
        raiseError(ioErrorText(code));
}

bool isUnregisteredMarker(const QByteArray &text)
{
    return text == "Z";
}

int studentNumber(const QByteArray &text)
{
    if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Y')
        return text[0] - 'A' + 1;
    return 0;
}

QString studentLetter(int number)
{
    checkedRange(number, 1, 25);
    return QString(QChar(u'A' + (number - 1)));
}

QByteArray toShiftJis(const QString &text)
{
    // Character by character: one that Shift-JIS cannot hold is stored as "?".
    // The encoder would put its own substitute there (the two bytes FC FC),
    // which no character encodes to.
    QStringEncoder encoder("Shift_JIS");
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QStringView character = QStringView(text).mid(i, length);
        QByteArray one;
        if (encoder.isValid()) {
            one = encoder(character);
            // Nothing out (a lone surrogate held back) counts as a failure too.
            if (encoder.hasError() || one.isEmpty() || one == "\xFC\xFC") {
                one.clear();
                encoder = QStringEncoder("Shift_JIS"); // a fresh one, with no error held
            }
        } else {
            one = codePage932Character(character);
        }
        bytes += one.isEmpty() ? QByteArray("?") : one;
        i += length;
    }
    return bytes;
}

QString fromShiftJis(const QByteArray &bytes)
{
    QStringDecoder decoder("Shift_JIS");
    if (decoder.isValid())
        return decoder(bytes);
    return codePage932Text(bytes);
}

bool acceptedByLetterPrompt(const QByteArray &answer)
{
    // Byte order: unsigned bytes, the first difference decides, a text that is
    // the start of another is the smaller.
    return !(answer < QByteArrayLiteral("A")) && !(QByteArrayLiteral("Y") < answer);
}

QByteArray identitySteps(Services &services, qint32 &seitoBangou)
{
    QByteArray text = identityRead(services);
    if (isUnregisteredMarker(text)) {
        QByteArray answer;
        do {
            answer = toShiftJis(services.dialogs->input(QString(), letterPrompt, QString()));
        } while (!acceptedByLetterPrompt(answer));
        identityWrite(services, answer);
        text = answer;
    }
    if (const int number = studentNumber(text))
        seitoBangou = number;
    return text;
}
