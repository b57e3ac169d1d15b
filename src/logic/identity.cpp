#include "logic/identity.h"

#include "platform/error.h"
#include "platform/osfile.h"

#include <QDir>
#include <QFile>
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

// The file's name as the file module takes it: UTF-8 on Windows, the file
// system's own bytes elsewhere.
osfile::Path nativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

} // namespace

QString ioErrorText(int code)
{
    switch (code) {
    case 2:
        return QStringLiteral("ﾌｧｲﾙが見つかりません");
    case 3:
        return QStringLiteral("不正なﾌｧｲﾙ名です");
    case 5:
        return QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    default:
        return QStringLiteral("I/O ｴﾗｰ (%1)").arg(code);
    }
}

QByteArray identityRead(const Services &services)
{
    std::string line;
    if (const int code = osfile::readFirstLine(nativePath(services.pathOf(fileName)), firstLineLimit, line))
        raiseError(ioErrorText(code));
    return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
}

void identityWrite(const Services &services, const QByteArray &text)
{
    if (const int code = osfile::writeWhole(nativePath(services.pathOf(fileName)), text.toStdString()))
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
    QStringEncoder encoder("Shift_JIS");
    if (!encoder.isValid())
        return text.toLocal8Bit();
    // Character by character: one that Shift-JIS cannot hold is stored as "?",
    // as the original platform stores it. The encoder would put its own
    // substitute there (the two bytes FC FC), which no character encodes to.
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QByteArray one = encoder(QStringView(text).mid(i, length));
        if (encoder.hasError() || one.isEmpty() || one == "\xFC\xFC") {
            bytes += '?';
            encoder = QStringEncoder("Shift_JIS"); // a fresh one, with no error held
        } else {
            bytes += one;
        }
        i += length;
    }
    return bytes;
}

QString fromShiftJis(const QByteArray &bytes)
{
    QStringDecoder decoder("Shift_JIS");
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLocal8Bit(bytes);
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
