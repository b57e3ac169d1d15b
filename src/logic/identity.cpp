#include "logic/identity.h"

#include "logic/cp932.h"

#include "platform/checked.h"
#include "platform/errortexts.h"
#include "platform/osfile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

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

#if defined(Q_OS_WIN)
namespace {

// Windows' own Japanese code page. A Qt without ICU (the Windows build) has no
// Shift-JIS converter, and the machine's code page may be any other: the
// conversion goes through code page 932, so Data.txt gets the same bytes on
// every Windows, whatever language it is set to.
constexpr UINT japaneseCodePage = 932;

// One character (a surrogate pair counts as one) in code page 932, or empty
// when the code page cannot hold it.
QByteArray toCodePage932(QStringView character)
{
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(
        japaneseCodePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t *>(character.utf16()),
        static_cast<int>(character.size()), bytes, sizeof bytes, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return {};
    return QByteArray(bytes, length);
}

} // namespace
#endif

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
#if defined(Q_OS_WIN)
            one = toCodePage932(character);
#else
            const QList<uint> codePoints = character.toUcs4();
            one = codePoints.size() == 1 ? cp932Character(codePoints.constFirst()) : QByteArray();
#endif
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
#if defined(Q_OS_WIN)
    if (bytes.isEmpty())
        return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(japaneseCodePage, 0, bytes.constData(), size, nullptr, 0);
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(japaneseCodePage, 0, bytes.constData(), size, reinterpret_cast<wchar_t *>(text.data()), length);
    return text;
#else
    return cp932Text(bytes);
#endif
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
