/*
 * Keeps one short text in Data.txt and turns it into a student number. identitySteps runs the
 * whole sequence: it reads the text, prompts if that is the marker, stores the accepted answer and
 * sets the caller's number if the text is a student letter. File failures go through
 * raiseIoFromErrno, which turns errno into a Windows error code and that code into the message
 * raised.
 */
#include "identity.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString fileName = QStringLiteral("Data.txt");
const QString letterPrompt = QStringLiteral("生徒番号のアルファベットを半角大文字で入力してください");

// A failure of the file layer, in the system's terms: the error number and
// whether the folder the file should be in exists at all.
[[noreturn]] void raiseIoFromErrno(int err, const QString &path)
{
    raiseError(ioErrorText(systemErrorCode(err, QFileInfo(path).absoluteDir().exists())));
}

// Closes a descriptor when it goes out of scope.
struct Fd
{
    // -1 means there is nothing to close; identityWrite sets it back to that before closing by
    // hand.
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Appends everything from the current position to the end of the file. On false, errno still holds
// the reason, and out may hold part of the content.
bool readAll(int fd, QByteArray &out)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        out.append(buffer, n);
    }
}

// Writes from offset 0 whatever the file position is, which matters because readAll has already
// moved it to the end. A short write continues at the first unwritten byte.
bool writeAllAt(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

int systemErrorCode(int err, bool folderExists)
{
    switch (err) {
    case ENOENT:
        return folderExists ? 2 : 3; // file not found / path not found
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5; // access denied
    case EMFILE:
    case ENFILE:
        return 4;
    case EBUSY:
    case ETXTBSY:
        return 32; // sharing violation
    case ENOSPC:
    case EDQUOT:
        return 112; // disk full
    case EIO:
        return 31; // device not functioning (EIO's own number is 5, access denied there)
    // Other errors keep their own number, which ioErrorText shows unless it has a text for it.
    default:
        return err;
    }
}

QString ioErrorText(int code)
{
    switch (code) {
    case 2:
        return QStringLiteral("ﾌｧｲﾙが見つかりません");
    case 3:
        return QStringLiteral("不正なﾌｧｲﾙ名です");
    case 5:
        return QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    // Codes 4, 31, 32 and 112 end here too: EBUSY becomes 32 and reads "I/O ｴﾗｰ (32)".
    default:
        return QStringLiteral("I/O ｴﾗｰ (%1)").arg(code);
    }
}

QByteArray firstLine(const QByteArray &content)
{
    // "A\r\n" gives "A", but "A\n" stays two bytes long and is then no student letter.
    for (qsizetype i = 0; i < content.size(); ++i)
        if (content[i] == '\r' || content[i] == '\x1a')
            return content.left(i);
    return content;
}

QByteArray identityRead(const Services &services)
{
    const QString path = services.pathOf(fileName);
    const QByteArray native = QFile::encodeName(path);
    Fd file;
    file.fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (file.fd < 0)
        raiseIoFromErrno(errno, path);
    // A directory can be opened read-only, so it is caught here and reported as access denied,
    // code 5.
    struct stat st{};
    if (::fstat(file.fd, &st) == 0 && S_ISDIR(st.st_mode))
        raiseIoFromErrno(EISDIR, path);
    QByteArray content;
    if (!readAll(file.fd, content))
        raiseIoFromErrno(errno, path);
    return firstLine(content);
}

void identityWrite(const Services &services, const QByteArray &text)
{
    const QString path = services.pathOf(fileName);
    const QByteArray native = QFile::encodeName(path);
    Fd file;
    // Opened without truncating, so that a write that fails can put the old
    // content back: the identity file is never left half written.
    file.fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file.fd < 0)
        raiseIoFromErrno(errno, path);
    QByteArray old;
    if (!readAll(file.fd, old))
        raiseIoFromErrno(errno, path);
    // The tail is cut only after the new bytes are all written: "A" over "Z\r\n" replaces one
    // byte, then the file shrinks to one.
    if (!writeAllAt(file.fd, text) || ::ftruncate(file.fd, text.size()) != 0) {
        // Saved first, because the calls that put the old content back may change errno.
        const int err = errno;
        if (writeAllAt(file.fd, old))
            (void)::ftruncate(file.fd, old.size());
        raiseIoFromErrno(err, path);
    }
    // Closed by hand because the destructor ignores the result of close, which can report a late
    // write error. The descriptor is given up first so that it is not closed twice.
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0)
        raiseIoFromErrno(errno, path);
}

bool isUnregisteredMarker(const QByteArray &text)
{
    return text == "Z";
}

// For example "C" gives 67 - 65 + 1 = 3; "c", "AB" and an empty text give 0.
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
    // Without a Shift-JIS converter in Qt, the system's local encoding is used instead.
    return encoder.isValid() ? QByteArray(encoder(text)) : text.toLocal8Bit();
}

QString fromShiftJis(const QByteArray &bytes)
{
    QStringDecoder decoder("Shift_JIS");
    return decoder.isValid() ? QString(decoder(bytes)) : QString::fromLocal8Bit(bytes);
}

// This is a range test, not a test for one letter: "AB" passes, while "YA", "Z" and an empty
// answer do not. The marker can therefore not be stored again.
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
        // Stored before the number is set, so a failed write leaves seitoBangou as it was.
        identityWrite(services, answer);
        text = answer;
    }
    // 0 means no student letter, as for an accepted "AB"; the caller's number then stays
    // unchanged.
    if (const int number = studentNumber(text))
        seitoBangou = number;
    return text;
}
