#include "platform/codepage/cp932.h"
#include "logic/identity.h"
#include "platform/error.h"
#include "support/fakes.h"
#include "support/raised.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <cerrno>
#include <csignal>

// What the tests below make of the POSIX file system (named pipes, a file
// size limit, a failing resize, the bytes a process has read) exists on
// Linux only; on Windows those rows are skipped, and the Windows file calls
// meet the same cases in tests/osfile/.
#if defined(Q_OS_UNIX)
#include "platform/files/osfile_posix.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

// A resize of an open file to this length fails with EIO; -1 lets every
// resize through.
off_t refusedLength = -1;

template <typename Resize>
int resizeUnlessRefused(const char *name, int fd, off_t length)
{
    if (length == refusedLength) {
        errno = EIO;
        return -1;
    }
    static const auto real = reinterpret_cast<Resize>(dlsym(RTLD_NEXT, name));
    return real(fd, length);
}

} // namespace

// The C library's resize of an open file, taken over in this test program so
// that a test can make it fail after a write that went through.
extern "C" int ftruncate(int fd, off_t length) noexcept
{
    return resizeUnlessRefused<int (*)(int, off_t)>("ftruncate", fd, length);
}

extern "C" int ftruncate64(int fd, off64_t length) noexcept
{
    return resizeUnlessRefused<int (*)(int, off64_t)>("ftruncate64", fd, length);
}
#endif

class TstIdentity : public QObject
{
    Q_OBJECT
private slots:
    void readFirstLine_data();
    void readFirstLine();
    void readFailures_data();
    void readFailures();
    void writeReplacesWholeContent_data();
    void writeReplacesWholeContent();
    void writeFailureKeepsOldContent_data();
    void writeFailureKeepsOldContent();
    void hugeFileReadInPart_data();
    void hugeFileReadInPart();
    void hugeFileWrite_data();
    void hugeFileWrite();
    void errorTexts_data();
    void errorTexts();
    void letters();
    void letterPrompt_data();
    void letterPrompt();
    void noPromptWithoutMarker();
    void promptAnswerWrittenInShiftJis_data();
    void promptAnswerWrittenInShiftJis();
    void workingFolderNamedInJapaneseWithSpaces();
    void codePage932Table_data();
    void codePage932Table();
};

namespace {

#if defined(Q_OS_UNIX)
// Bytes this process has read from files so far.
qint64 bytesReadByProcess()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/io");
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    qFatal("no rchar in /proc/self/io");
}

constexpr qint64 gib = qint64(1) << 30;

// Data.txt made of `head` followed by a hole up to 1 GiB: large on paper,
// nothing on disk.
void writeHugeDataFile(TestServices &fx, const QByteArray &head)
{
    QFile f(fx.path(QStringLiteral("Data.txt")));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(head) != head.size() || !f.resize(gib))
        qFatal("cannot make the huge Data.txt");
}
#endif

} // namespace

void TstIdentity::readFirstLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("marker");
    QTest::addColumn<int>("number");

    QTest::newRow("letter C") << QByteArray("C") << QByteArray("C") << false << 3;
    QTest::newRow("C CR LF") << QByteArray("C\r\n") << QByteArray("C") << false << 3;
    QTest::newRow("C byte 26 then junk") << QByteArray("C\x1a"
                                                       "junk\r\n")
                                         << QByteArray("C") << false << 3;
    QTest::newRow("C CR then more lines") << QByteArray("C\rD\r\n") << QByteArray("C") << false << 3;
    QTest::newRow("C LF alone stays") << QByteArray("C\n") << QByteArray("C\n") << false << 0;
    QTest::newRow("empty file") << QByteArray() << QByteArray() << false << 0;
    QTest::newRow("lower-case c") << QByteArray("c") << QByteArray("c") << false << 0;
    QTest::newRow("leading space") << QByteArray(" C") << QByteArray(" C") << false << 0;
    QTest::newRow("trailing space") << QByteArray("C ") << QByteArray("C ") << false << 0;
    QTest::newRow("full-width C") << QByteArray("\x82\x62") << QByteArray("\x82\x62") << false << 0;
    QTest::newRow("first letter A") << QByteArray("A") << QByteArray("A") << false << 1;
    QTest::newRow("last letter Y") << QByteArray("Y") << QByteArray("Y") << false << 25;
    QTest::newRow("two letters") << QByteArray("AB") << QByteArray("AB") << false << 0;
    QTest::newRow("marker Z") << QByteArray("Z") << QByteArray("Z") << true << 0;
    QTest::newRow("marker Z CR LF") << QByteArray("Z\r\n") << QByteArray("Z") << true << 0;
    QTest::newRow("marker Z byte 26") << QByteArray("Z\x1a") << QByteArray("Z") << true << 0;
    QTest::newRow("lower-case z") << QByteArray("z") << QByteArray("z") << false << 0;
    QTest::newRow("Z space") << QByteArray("Z ") << QByteArray("Z ") << false << 0;
    QTest::newRow("Z LF alone") << QByteArray("Z\n") << QByteArray("Z\n") << false << 0;
    QTest::newRow("byte 26 first") << QByteArray("\x1aZ") << QByteArray() << false << 0;
    // An editor's "UTF-8 with BOM" puts three bytes before the letter: no
    // letter, and no marker either (the teacher's check names this cause).
    QTest::newRow("byte-order mark before C") << QByteArray("\xef\xbb\xbf"
                                                            "C")
                                              << QByteArray("\xef\xbb\xbf"
                                                            "C")
                                              << false << 0;
    QTest::newRow("byte-order mark before Z") << QByteArray("\xef\xbb\xbf"
                                                            "Z")
                                              << QByteArray("\xef\xbb\xbf"
                                                            "Z")
                                              << false << 0;
}

void TstIdentity::readFirstLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, text);
    QFETCH(bool, marker);
    QFETCH(int, number);

    TestServices fx;
    fx.writeFile(QStringLiteral("Data.txt"), content);
    const QByteArray read = identityRead(fx.services());
    QCOMPARE(read, text);
    QCOMPARE(isUnregisteredMarker(read), marker);
    QCOMPARE(studentNumber(read), number);
    // Reading changes nothing.
    QCOMPARE(fx.readFile(QStringLiteral("Data.txt")), content);
}

void TstIdentity::readFailures_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing file") << "missing" << QStringLiteral("ﾌｧｲﾙが見つかりません");
    QTest::newRow("working folder gone") << "nofolder" << QStringLiteral("不正なﾌｧｲﾙ名です");
    QTest::newRow("folder in the file's place") << "folder" << QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    // Refused at once, as a folder is: opening it to read would wait for a writer.
    QTest::newRow("named pipe in the file's place") << "pipe" << QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
}

void TstIdentity::readFailures()
{
    QFETCH(QString, setup);
    QFETCH(QString, text);
    TestServices fx;
    Services services = fx.services();
    if (setup == "nofolder")
        services.workDir = fx.path(QStringLiteral("no/such/folder"));
    else if (setup == "folder")
        QVERIFY(QDir(fx.path(QString())).mkdir(QStringLiteral("Data.txt")));
    else if (setup == "pipe") {
#if defined(Q_OS_UNIX)
        QVERIFY(::mkfifo(QFile::encodeName(fx.path(QStringLiteral("Data.txt"))).constData(), 0644) == 0);
#else
        QSKIP("Windows has no named pipes in its file system");
#endif
    }
    QCOMPARE(errorOf([&] { identityRead(services); }), text);
}

void TstIdentity::writeReplacesWholeContent_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("marker to letter") << QByteArray("Z") << true << QByteArray("C");
    QTest::newRow("longer content is cut") << QByteArray("ABCDEF\r\nGH") << true << QByteArray("Y");
    QTest::newRow("no file yet") << QByteArray() << false << QByteArray("A");
    QTest::newRow("longer text") << QByteArray("Z") << true << QByteArray("AB\x82\xa0");
}

void TstIdentity::writeReplacesWholeContent()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, exists);
    QFETCH(QByteArray, written);
    TestServices fx;
    if (exists)
        fx.writeFile(QStringLiteral("Data.txt"), before);
    identityWrite(fx.services(), written);
    // Exactly the bytes, no line end, nothing of the old content.
    QCOMPARE(fx.readFile(QStringLiteral("Data.txt")), written);
}

void TstIdentity::writeFailureKeepsOldContent_data()
{
    // How the write fails: "limit N" caps the size of any file the process
    // writes at N bytes (a write fails past it, for root as well), "resize"
    // refuses to set the file to the new text's length after the text was
    // written, "folder" puts a folder in the file's place, "pipe" a named pipe,
    // "gone" removes the working folder.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("text");
    const QString tooLarge = QStringLiteral("I/O ｴﾗｰ (%1)").arg(EFBIG);
    QTest::newRow("size limit at the old length") << "limit 1" << QByteArray("Q") << QByteArray("AB") << tooLarge;
    // The file has grown past its old length when the write fails.
    QTest::newRow("size limit after the old length")
        << "limit 3" << QByteArray("Q") << QByteArray("ABCDEF") << tooLarge;
    // The text is in, but the old content's tail would be left behind it.
    QTest::newRow("new length refused") << "resize" << QByteArray("ABCDEF\r\nGH") << QByteArray("Y")
                                        << QStringLiteral("I/O ｴﾗｰ (31)");
    QTest::newRow("folder in the file's place")
        << "folder" << QByteArray() << QByteArray("A") << QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    QTest::newRow("working folder gone") << "gone" << QByteArray() << QByteArray("A")
                                         << QStringLiteral("不正なﾌｧｲﾙ名です");
    QTest::newRow("named pipe in the file's place")
        << "pipe" << QByteArray() << QByteArray("A") << QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
}

// A write that fails leaves the file as it was: the old bytes and the old length.
void TstIdentity::writeFailureKeepsOldContent()
{
    QFETCH(QString, failure);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, written);
    QFETCH(QString, text);
    TestServices fx;
    Services services = fx.services();
    QString raised;
#if !defined(Q_OS_UNIX)
    if (failure.startsWith(QLatin1String("limit ")) || failure == "resize" || failure == "pipe")
        QSKIP("a file size limit, a failing resize and a named pipe are POSIX's");
#else
    if (failure.startsWith(QLatin1String("limit "))) {
        fx.writeFile(QStringLiteral("Data.txt"), before);
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = failure.mid(6).toULong();
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        raised = errorOf([&] { identityWrite(services, written); });
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
    } else if (failure == "resize") {
        fx.writeFile(QStringLiteral("Data.txt"), before);
        refusedLength = written.size();
        raised = errorOf([&] { identityWrite(services, written); });
        refusedLength = -1;
    } else if (failure == "pipe") {
        const QString pipe = fx.path(QStringLiteral("Data.txt"));
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
        raised = errorOf([&] { identityWrite(services, written); });
        // Still the pipe: nothing was made in its place.
        QVERIFY(QFileInfo::exists(pipe));
        QVERIFY(!QFileInfo(pipe).isFile());
    } else
#endif
    if (failure == "folder") {
        QVERIFY(QDir(fx.path(QString())).mkpath(QStringLiteral("Data.txt/inner")));
        raised = errorOf([&] { identityWrite(services, written); });
        QVERIFY(QDir(fx.path(QStringLiteral("Data.txt/inner"))).exists());
    } else {
        services.workDir = fx.path(QStringLiteral("gone"));
        raised = errorOf([&] { identityWrite(services, written); });
        QVERIFY(!QFileInfo::exists(fx.path(QStringLiteral("gone"))));
    }
    QCOMPARE(raised, text);
    if (!before.isEmpty())
        QCOMPARE(fx.readFile(QStringLiteral("Data.txt")), before);
}

// A 1 GiB Data.txt is never read whole: the read stops at the end of the
// first line, or after 64 KiB of a line that does not end.
void TstIdentity::hugeFileReadInPart_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("mostRead");
    // The most read allows for the small reads of the measuring itself.
    QTest::newRow("marker on the first line") << QByteArray("Z\r\n") << QByteArray("Z") << qint64(8 * 1024);
    QTest::newRow("letter, then byte 26") << QByteArray("K\x1a") << QByteArray("K") << qint64(8 * 1024);
    QTest::newRow("a first line without end")
        << QByteArray("Z") << QByteArray("Z") + QByteArray(64 * 1024 - 1, '\0') << qint64(68 * 1024);
}

void TstIdentity::hugeFileReadInPart()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, text);
    QFETCH(qint64, mostRead);
#if !defined(Q_OS_UNIX)
    Q_UNUSED(head);
    Q_UNUSED(text);
    Q_UNUSED(mostRead);
    QSKIP("the bytes a process has read are counted by Linux's /proc");
#else
    TestServices fx;
    writeHugeDataFile(fx, head);
    const qint64 before = bytesReadByProcess();
    const QByteArray read = identityRead(fx.services());
    const qint64 bytesRead = bytesReadByProcess() - before;
    QVERIFY2(bytesRead <= mostRead, qPrintable(QString::number(bytesRead)));
    QCOMPARE(read, text);
#endif
}

// Registering over a 1 GiB Data.txt neither reads it whole nor keeps it in
// memory; a write that fails still leaves the old content as it was.
void TstIdentity::hugeFileWrite_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("write succeeds") << false;
    QTest::newRow("write fails half-way") << true;
}

void TstIdentity::hugeFileWrite()
{
    QFETCH(bool, fails);
#if !defined(Q_OS_UNIX)
    Q_UNUSED(fails);
    QSKIP("the bytes a process has read are counted by Linux's /proc");
#else
    TestServices fx;
    writeHugeDataFile(fx, QByteArray("Q\r\n"));
    const QByteArray text("AB");

    const qint64 before = bytesReadByProcess();
    QString error;
    if (fails) {
        // The file size limit lets the first byte through and stops the second.
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 1;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        error = errorOf([&] { identityWrite(fx.services(), text); });
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previousHandler);
    } else {
        error = errorOf([&] { identityWrite(fx.services(), text); });
    }
    const qint64 read = bytesReadByProcess() - before;
    QVERIFY2(read <= 8 * 1024, qPrintable(QString::number(read)));

    QFile f(fx.path(QStringLiteral("Data.txt")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    if (fails) {
        QCOMPARE(error, QStringLiteral("I/O ｴﾗｰ (%1)").arg(EFBIG));
        QCOMPARE(f.size(), gib);
        QCOMPARE(f.read(4), QByteArray("Q\r\n\0", 4));
        QCOMPARE(identityRead(fx.services()), QByteArray("Q"));
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(f.readAll(), text);
    }
#endif
}

void TstIdentity::errorTexts_data()
{
    QTest::addColumn<int>("err");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("text");
    QTest::newRow("file not found") << ENOENT << true << QStringLiteral("ﾌｧｲﾙが見つかりません");
    QTest::newRow("path not found") << ENOENT << false << QStringLiteral("不正なﾌｧｲﾙ名です");
    QTest::newRow("not a folder on the way") << ENOTDIR << true << QStringLiteral("不正なﾌｧｲﾙ名です");
    QTest::newRow("access refused") << EACCES << true << QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    QTest::newRow("read-only file system") << EROFS << true << QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    QTest::newRow("held by another program") << EBUSY << true << QStringLiteral("I/O ｴﾗｰ (32)");
    QTest::newRow("disk full") << ENOSPC << true << QStringLiteral("I/O ｴﾗｰ (112)");
    QTest::newRow("hardware error") << EIO << true << QStringLiteral("I/O ｴﾗｰ (31)");
    QTest::newRow("file too large keeps its own number") << EFBIG << true << QStringLiteral("I/O ｴﾗｰ (%1)").arg(EFBIG);
}

void TstIdentity::errorTexts()
{
    QFETCH(int, err);
    QFETCH(bool, folderExists);
    QFETCH(QString, text);
#if defined(Q_OS_WIN)
    Q_UNUSED(err);
    Q_UNUSED(folderExists);
    Q_UNUSED(text);
    QSKIP("the mapping of POSIX error numbers; Windows reports its own (tests/osfile/)");
#else
    QCOMPARE(ioErrorText(systemErrorCode(err, folderExists)), text);
#endif
}

void TstIdentity::letters()
{
    for (int n = 1; n <= 25; ++n) {
        const QString letter = studentLetter(n);
        QCOMPARE(letter.size(), 1);
        QCOMPARE(studentNumber(letter.toLatin1()), n);
    }
    QCOMPARE(studentLetter(1), QStringLiteral("A"));
    QCOMPARE(studentLetter(25), QStringLiteral("Y"));
    QCOMPARE(studentNumber("Z"), 0);
    QCOMPARE(studentNumber("@"), 0);
    QCOMPARE(studentNumber("["), 0);
}

void TstIdentity::letterPrompt_data()
{
    // Answers given to the prompt in turn (a null string is Cancel); the last
    // one is accepted.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("number");

    QTest::newRow("A") << QStringList{"A"} << QByteArray("A") << 1;
    QTest::newRow("M") << QStringList{"M"} << QByteArray("M") << 13;
    QTest::newRow("Y") << QStringList{"Y"} << QByteArray("Y") << 25;
    QTest::newRow("AB accepted without a number") << QStringList{"AB"} << QByteArray("AB") << 7;
    QTest::newRow("X then more accepted without a number") << QStringList{"XYZ"} << QByteArray("XYZ") << 7;
    QTest::newRow("empty refused") << QStringList{"", "C"} << QByteArray("C") << 3;
    QTest::newRow("Cancel refused") << QStringList{QString(), "C"} << QByteArray("C") << 3;
    QTest::newRow("lower-case refused") << QStringList{"a", "C"} << QByteArray("C") << 3;
    QTest::newRow("full-width refused") << QStringList{"Ａ", "C"} << QByteArray("C") << 3;
    QTest::newRow("Z refused") << QStringList{"Z", "C"} << QByteArray("C") << 3;
    QTest::newRow("digit refused") << QStringList{"5", "C"} << QByteArray("C") << 3;
    QTest::newRow("YA refused") << QStringList{"YA", "C"} << QByteArray("C") << 3;
    QTest::newRow("several refusals") << QStringList{"", "z", "@", "[", "Y"} << QByteArray("Y") << 25;
}

void TstIdentity::letterPrompt()
{
    QFETCH(QStringList, answers);
    QFETCH(QByteArray, written);
    QFETCH(int, number);

    TestServices fx;
    fx.writeFile(QStringLiteral("Data.txt"), QByteArray("Z"));
    for (const QString &a : answers)
        fx.dialogs.answerNextInput(a.isNull() ? std::nullopt : std::optional<QString>(a));
    qint32 seitoBangou = 7;
    const QByteArray text = identitySteps(fx.services(), seitoBangou);

    QCOMPARE(text, written);
    QCOMPARE(fx.readFile(QStringLiteral("Data.txt")), written);
    QCOMPARE(seitoBangou, number);
    QCOMPARE(fx.dialogs.countOf(Box::Input), answers.size());
    for (const Box &box : fx.dialogs.boxes) {
        QCOMPARE(box.kind, Box::Input);
        QCOMPARE(box.caption, QString());
        QCOMPARE(box.text, QStringLiteral("生徒番号のアルファベットを半角大文字で入力してください"));
        QCOMPARE(box.initial, QString());
    }
    // A refused answer brings the box back with no message of its own.
    QCOMPARE(fx.dialogs.countOf(Box::Message) + fx.dialogs.countOf(Box::Error), 0);
}

void TstIdentity::noPromptWithoutMarker()
{
    TestServices fx;
    fx.writeFile(QStringLiteral("Data.txt"), QByteArray("z"));
    qint32 seitoBangou = 4;
    QCOMPARE(identitySteps(fx.services(), seitoBangou), QByteArray("z"));
    QCOMPARE(seitoBangou, 4); // no student letter: the number stays
    QCOMPARE(fx.dialogs.boxes.size(), std::size_t(0));

    fx.writeFile(QStringLiteral("Data.txt"), QByteArray("K\r\n"));
    QCOMPARE(identitySteps(fx.services(), seitoBangou), QByteArray("K"));
    QCOMPARE(seitoBangou, 11);
    QCOMPARE(fx.readFile(QStringLiteral("Data.txt")), QByteArray("K\r\n")); // nothing written

    fx.removeFile(QStringLiteral("Data.txt"));
    QCOMPARE(errorOf([&] { identitySteps(fx.services(), seitoBangou); }), QStringLiteral("ﾌｧｲﾙが見つかりません"));
    QCOMPARE(seitoBangou, 11);
}

// What the pupil types is stored in the identity file as Shift-JIS bytes,
// with "?" for each character that Shift-JIS cannot hold.
void TstIdentity::promptAnswerWrittenInShiftJis_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("kana") << QStringLiteral("Aあｱ") << QByteArray("A\x82\xa0\xb1") << QStringLiteral("Aあｱ");
    QTest::newRow("Hangul has no Shift-JIS code")
        << QStringLiteral("B한C") << QByteArray("B?C") << QStringLiteral("B?C");
    QTest::newRow("emoji outside the BMP is one character")
        << QStringLiteral("C\U0001F600あ") << QByteArray("C?\x82\xa0") << QStringLiteral("C?あ");
    QTest::newRow("lone surrogate") << QStringLiteral("D") + QChar(0xD800) + QStringLiteral("E") << QByteArray("D?E")
                                    << QStringLiteral("D?E");
}

void TstIdentity::promptAnswerWrittenInShiftJis()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    TestServices fx;
    fx.writeFile(QStringLiteral("Data.txt"), QByteArray("Z"));
    fx.dialogs.answerNextInput(typed);
    qint32 seitoBangou = 0;
    const QByteArray text = identitySteps(fx.services(), seitoBangou);
    QCOMPARE(fx.readFile(QStringLiteral("Data.txt")), stored);
    QCOMPARE(text, stored);
    QCOMPARE(fromShiftJis(text), shown);
    QCOMPARE(seitoBangou, 0);
}

// A working folder whose name holds Japanese and spaces, as a login's folder
// on a Japanese Windows does: Data.txt is read and written there like anywhere.
void TstIdentity::workingFolderNamedInJapaneseWithSpaces()
{
    TestServices fx;
    Services services = fx.services();
    services.workDir = fx.path(QStringLiteral("生徒 の フォルダー"));
    QVERIFY(QDir().mkpath(services.workDir));
    QFile marker(QDir(services.workDir).filePath(QStringLiteral("Data.txt")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.write("Z");
    marker.close();
    QCOMPARE(identityRead(services), QByteArray("Z"));
    QCOMPARE(errorOf([&] { identityWrite(services, "K"); }), QString());
    QCOMPARE(fx.readFile(QStringLiteral("生徒 の フォルダー/Data.txt")), QByteArray("K"));
    QCOMPARE(identityRead(services), QByteArray("K"));
}

// The browser build has no Shift-JIS converter of its own and writes
// Data.txt through the program's code page 932 table: the bytes a Japanese
// Windows writes, and the same text read back.
void TstIdentity::codePage932Table_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII letter") << QStringLiteral("A") << QByteArray("A");
    QTest::newRow("backslash stays one byte") << QStringLiteral("\\") << QByteArray("\\");
    QTest::newRow("hiragana") << QStringLiteral("あ") << QByteArray("\x82\xa0");
    QTest::newRow("katakana") << QStringLiteral("ア") << QByteArray("\x83\x41");
    QTest::newRow("half-width katakana") << QStringLiteral("ｱ") << QByteArray("\xb1");
    QTest::newRow("half-width voiced mark") << QStringLiteral("ﾞ") << QByteArray("\xde");
    QTest::newRow("kanji") << QStringLiteral("漢") << QByteArray("\x8a\xbf");
    QTest::newRow("circle mark") << QStringLiteral("○") << QByteArray("\x81\x9b");
    QTest::newRow("cross mark") << QStringLiteral("×") << QByteArray("\x81\x7e");
    QTest::newRow("prolonged sound mark") << QStringLiteral("ー") << QByteArray("\x81\x5b");
    QTest::newRow("full-width digit") << QStringLiteral("０") << QByteArray("\x82\x4f");
    QTest::newRow("circled one (NEC row 13)") << QStringLiteral("①") << QByteArray("\x87\x40");
    QTest::newRow("full-width tilde, as Windows maps it") << QStringLiteral("～") << QByteArray("\x81\x60");
    QTest::newRow("IBM extension kanji, as Windows writes it") << QStringLiteral("髙") << QByteArray("\xfb\xfc");
    QTest::newRow("small roman one, IBM's code") << QStringLiteral("ⅰ") << QByteArray("\xfa\x40");
    QTest::newRow("because sign, JIS code first") << QStringLiteral("∵") << QByteArray("\x81\xe6");
    QTest::newRow("Hangul: none") << QStringLiteral("한") << QByteArray();
    QTest::newRow("outside the BMP: none") << QStringLiteral("\U0001F600") << QByteArray();
}

void TstIdentity::codePage932Table()
{
    QFETCH(QString, character);
    QFETCH(QByteArray, bytes);
    const QList<uint> codePoints = character.toUcs4();
    QCOMPARE(codePoints.size(), 1);
    QCOMPARE(cp932Character(codePoints.constFirst()), bytes);
    if (!bytes.isEmpty()) {
        QCOMPARE(cp932Text(bytes), character);
        // In a row of other bytes, as a file holds it.
        QCOMPARE(cp932Text("A" + bytes + "\xb1Z"), QStringLiteral("A") + character + QStringLiteral("ｱZ"));
    }
}

QTEST_GUILESS_MAIN(TstIdentity)
#include "tst_identity.moc"
