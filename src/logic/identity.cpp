#include "logic/identity.h"

#include "platform/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString fileName = QStringLiteral("Data.txt");
const QString letterPrompt = QStringLiteral("生徒番号のアルファベットを半角大文字で入力してください");
// The most of a first line that is read: far more than the letter prompt can
// write (255 characters, at most 510 bytes).
constexpr qsizetype firstLineLimit = 64 * 1024;

// A failure of the file layer, in the system's terms: the error number and
// whether the folder the file should be in exists at all.
[[noreturn]] void raiseIoFromErrno(int err, const QString &path)
{
    raiseError(ioErrorText(systemErrorCode(err, QFileInfo(path).absoluteDir().exists())));
}

// Closes a descriptor when it goes out of scope.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads the first line from the current position in blocks, and stops at its
// end: a CR, a byte 26, the end of the file, or firstLineLimit bytes. A longer
// line can only be some text that is neither the marker nor a student letter,
// and so is the start of it; a huge file is never read whole.
bool readFirstLine(int fd, QByteArray &line)
{
    char buffer[4096];
    line.clear();
    while (line.size() < firstLineLimit) {
        const auto wanted = std::min<qsizetype>(sizeof buffer, firstLineLimit - line.size());
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(wanted));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        const QByteArray part = firstLine(QByteArray::fromRawData(buffer, n));
        line.append(part);
        if (part.size() < n)
            break;
    }
    return true;
}

// Reads up to `size` bytes from offset 0 (fewer at the end of the file).
bool readStart(int fd, qsizetype size, QByteArray &out)
{
    out.resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, static_cast<size_t>(size - done), done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        done += n;
    }
    out.truncate(done);
    return true;
}

// Writes the bytes at offset 0. Returns how many were written before a
// failure (all of them on success); errno tells the failure.
qsizetype writeAtStart(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done;
        }
        done += n;
    }
    return done;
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
    default:
        return QStringLiteral("I/O ｴﾗｰ (%1)").arg(code);
    }
}

QByteArray firstLine(const QByteArray &content)
{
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
    struct stat st{};
    if (::fstat(file.fd, &st) == 0 && S_ISDIR(st.st_mode))
        raiseIoFromErrno(EISDIR, path);
    QByteArray text;
    if (!readFirstLine(file.fd, text))
        raiseIoFromErrno(errno, path);
    return text;
}

void identityWrite(const Services &services, const QByteArray &text)
{
    const QString path = services.pathOf(fileName);
    const QByteArray native = QFile::encodeName(path);
    Fd file;
    // Opened without truncating, so that a write that fails can put the old
    // content back: the identity file is never left half written. Only the
    // part the new text overwrites is kept for that, with the old size; the
    // rest of the old content stays on disk until the final truncation.
    file.fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file.fd < 0)
        raiseIoFromErrno(errno, path);
    struct stat st{};
    if (::fstat(file.fd, &st) != 0)
        raiseIoFromErrno(errno, path);
    QByteArray overwritten;
    if (!readStart(file.fd, text.size(), overwritten))
        raiseIoFromErrno(errno, path);
    const qsizetype written = writeAtStart(file.fd, text);
    if (written < text.size() || ::ftruncate(file.fd, text.size()) != 0) {
        const int err = errno;
        if (writeAtStart(file.fd, overwritten.left(written)) == std::min(written, overwritten.size()))
            (void)::ftruncate(file.fd, st.st_size);
        raiseIoFromErrno(err, path);
    }
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0)
        raiseIoFromErrno(errno, path);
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
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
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
