// norumito-check: the teacher's tool for the completion message that a pupil
// sees after clearing a self-study test with no miss.
//
//   norumito-check DATE                           the table of expected messages
//   norumito-check DATE LETTER CATEGORY MESSAGE   checks one message
//   norumito-check [DATE] --pdf FILE              writes the printable day sheet ("-": to standard output)
//   norumito-check --window [DATE]                opens the check window
//   norumito-check --help | --version
//
// Every argument but the file's name is read as typed with the Japanese input
// method as well: full-width letters and digits, spaces around (typedText).
// Qt's own options (-platform, -display, ...) are accepted as by any Qt
// program. Exit status: 0 table printed, message matches, sheet written,
// window closed, help or version shown; 1 message does not match; 2 wrong
// arguments, a sheet that cannot be written, no display for the window, or
// standard output that does not take what is printed (a full disk, /dev/full).

#include "logic/bank.h"
#include "logic/checknumber.h"
#include "checktable.h"
#include "checkwindow.h"
#include "daysheet.h"
#include "platform/start/console.h"
#include "platform/start/display.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QFileDevice>
#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <optional>

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The status after a wrong command line, a sheet or window that cannot be
// made, or printed lines that standard output did not take.
constexpr int exitUsage = 2;

constexpr int exitMismatch = 1;

const char *const englishCategory[] = {"weight and length", "area", "volume", "weight of water"};

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QString checkUsageText()
{
    return QStringLiteral("usage:\n"
                          "  norumito-check DATE\n"
                          "      prints the expected completion message of every student letter A..Y\n"
                          "      in every category for that date\n"
                          "      その日の完了メッセージの一覧（生徒 A～Y、分野ごと）を表示します\n"
                          "  norumito-check DATE LETTER CATEGORY MESSAGE\n"
                          "      checks the completion message one pupil showed\n"
                          "      生徒が見せた完了メッセージが正しいか確かめます\n"
                          "  norumito-check [DATE] --pdf FILE\n"
                          "      writes the day's sheet to print (one A4 page) as a PDF file, to standard output\n"
                          "      when FILE is -; today without DATE\n"
                          "      その日の確認表（A4で1ページ）をPDFファイルに書き出します（FILE が - なら標準出力へ）\n"
                          "  norumito-check --window [DATE]\n"
                          "      opens the check window (needs a display); today without DATE\n"
                          "      確認表の画面を開きます\n"
                          "  norumito-check --help | --version\n"
                          "      shows this text, or the version\n"
                          "\n"
                          "  DATE      the day of the test: 2024-05-07, 2024/05/07 or 2024.05.07\n"
                          "  LETTER    the student letter, A to Y\n"
                          "  CATEGORY  0 重さ長さ, 1 面積, 2 体積, 3 水の重さ (the number or the name)\n"
                          "  MESSAGE   the digits of the message, e.g. 0713\n"
                          "  Each may be typed with the Japanese input method: full-width letters and digits\n"
                          "  and spaces around are read the same.\n"
                          "  どれも全角の文字・数字や前後の空白のままで読めます。\n"
                          "\n"
                          "Qt's standard options are accepted as well, for example -platform offscreen.\n"
                          "\n"
                          "example: norumito-check 2024-05-07 C 1 0713\n");
}

// A wrong use: what was wrong, then the usage, on standard error.
int usage(const QString &problem)
{
    err() << "norumito-check: " << problem << "\n\n" << checkUsageText();
    err().flush();
    return exitUsage;
}

// Columns in a terminal: CJK characters take two.
int displayWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() < 0x1100 ? 1 : 2;
    return width;
}

QString padded(const QString &text, int width)
{
    return text + QString(qMax(0, width - displayWidth(text)), QLatin1Char(' '));
}

void printTable(const QDate &date)
{
    const QStringList &names = bank::categoryNames();
    const DayTable table = dayTable(date);
    const int column = 14;
    out() << "Completion messages for " << date.toString(Qt::ISODate) << " / " << date.toString(Qt::ISODate)
          << " の完了メッセージ\n\n";
    out() << padded(QStringLiteral("生徒"), 8);
    for (int c = 0; c < names.size(); ++c) {
        const QString title = QStringLiteral("%1 %2").arg(c).arg(names.at(c));
        out() << (c + 1 < names.size() ? padded(title, column) : title);
    }
    out() << "\n";
    for (int student = 1; student <= 25; ++student) {
        out() << padded(QString(QChar('A' + student - 1)), 8);
        for (int c = 0; c < names.size(); ++c) {
            const QString &message = table.message(student, c);
            out() << (c + 1 < names.size() ? padded(message, column) : message);
        }
        out() << "\n";
    }
    out() << "\nA pupil who cleared a category with no miss shows the message in that row and column.\n"
             "間違いなしで合格した生徒は、その行と列のメッセージを見せます。\n";
    out().flush();
}

// Writes `bytes` to standard output as they are; false with the reason when
// they cannot all be written (an empty `bytes` is a sheet that could not be made).
bool writeStandardOutput(const QByteArray &bytes, QString *error)
{
    if (bytes.isEmpty()) {
        *error = QStringLiteral("the PDF could not be made");
        return false;
    }
#if defined(Q_OS_WIN)
    // Windows would write every line feed byte as a carriage return and a line feed.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    errno = 0;
    const std::size_t written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    if (written != std::size_t(bytes.size()) || std::fflush(stdout) != 0) {
        *error = errno != 0 ? qt_error_string(errno) : QStringLiteral("the write stopped short");
        return false;
    }
    return true;
}

// Set once a failed write to standard output has been reported, so that it
// is reported once.
bool outputFailureReported = false;

// The end of every run: what was printed is flushed, and a standard output
// that did not take all of it (a full disk, /dev/full) is reported on
// standard error with status 2, whatever the answer was: the teacher did
// not get it.
int finished(int status)
{
    out().flush();
    // The stream's file keeps the system's reason for a failed write.
    QString reason;
    if (const auto *file = qobject_cast<QFileDevice *>(out().device()); file && file->error() != QFileDevice::NoError)
        reason = file->errorString();
    bool failed = out().status() != QTextStream::Ok;
    errno = 0;
    if (std::fflush(stdout) != 0) {
        failed = true;
        if (reason.isEmpty() && errno != 0)
            reason = qt_error_string(errno);
    }
    failed = failed || std::ferror(stdout) != 0;
    if (!failed || outputFailureReported)
        return status;
    err() << "norumito-check: cannot write to standard output: "
          << (reason.isEmpty() ? QStringLiteral("the write stopped short") : reason) << "\n";
    err().flush();
    return exitUsage;
}

// The forms with --window or --pdf: the sheet and the window of one day.
// `dates` are the arguments besides the options.
int sheetForms(int &argc, char **argv, const QtArguments &qt, bool window, const QStringList &pdfFiles,
               const QStringList &dates)
{
    if (pdfFiles.size() > 1)
        return usage(QStringLiteral("give --pdf once"));
    const QString pdfFile = pdfFiles.isEmpty() ? QString() : pdfFiles.constFirst();
    if (!pdfFile.isNull() && pdfFile.startsWith(QLatin1String("--")))
        return usage(QStringLiteral("--pdf needs the name of the file to write"));
    if (window && !pdfFile.isNull())
        return usage(QStringLiteral("give either --window or --pdf, not both"));
    if (dates.size() > 1)
        return usage(QStringLiteral("give at most one date with %1").arg(window ? "--window" : "--pdf"));

    std::optional<QDate> date;
    if (!dates.isEmpty()) {
        date = parseDate(dates.at(0));
        if (!date)
            return usage(QStringLiteral("not a date: %1").arg(dates.at(0)));
    }

    if (!window) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        // Writing a PDF draws no window: it works the same without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        const QDate day = date.value_or(QDate::currentDate());
        QString error;
        const RuntimeDirWarningFilter quiet;
        QGuiApplication app(argc, argv);
        if (pdfFile == QLatin1String("-")) {
            // "-" is standard output, as with other command-line tools: it
            // gets the PDF's bytes and nothing else, the report goes to
            // standard error.
            if (!writeStandardOutput(daySheetPdf(day), &error)) {
                err() << "norumito-check: cannot write the sheet to standard output: " << error << "\n";
                err().flush();
                outputFailureReported = true;
                return exitUsage;
            }
            err() << "Wrote the sheet for " << day.toString(Qt::ISODate) << " to standard output.\n"
                  << japaneseDate(day) << "の確認表を標準出力に書き出しました。\n";
            err().flush();
            return 0;
        }
        // A failed write leaves whatever was at that name as it was.
        if (!writeDaySheetPdf(pdfFile, day, &error)) {
            err() << "norumito-check: " << error << "\n";
            err().flush();
            return exitUsage;
        }
        out() << "Wrote the sheet for " << day.toString(Qt::ISODate) << " to " << pdfFile << ".\n"
              << japaneseDate(day) << "の確認表を " << pdfFile << " に書き出しました。\n";
        out().flush();
        return 0;
    }

    const DisplayCheck display = checkDisplay(qt);
    if (display.result != DisplayCheck::Ready) {
        if (display.result == DisplayCheck::NoneNamed)
            err() << "norumito-check: --window needs a display (DISPLAY or WAYLAND_DISPLAY is not set); "
                     "the table and --pdf work without one\n";
        else
            err() << "norumito-check: --window cannot reach the display " << display.display << " (" << display.reason
                  << "); the table and --pdf work without one\n";
        err().flush();
        return exitUsage;
    }
    // Qt takes its own options (-platform, -display, ...) from argv here.
    QApplication app(argc, argv);
    // The window is in Japanese; so are Qt's own print and file dialogs when
    // Qt's Japanese translation is installed (otherwise they stay in English).
    installQtJapanese();
    SystemSheetOutput output;
    CheckWindow checkWindow([] { return QDate::currentDate(); }, output);
    if (date)
        checkWindow.setDate(*date);
    // Centred on the screen, where a teacher looks first, rather than wherever
    // the window manager has room.
    if (const QScreen *screen = checkWindow.screen())
        checkWindow.move(screen->availableGeometry().center() - checkWindow.rect().center());
    checkWindow.show();
    return app.exec();
}

int run(int argc, char **argv)
{
    useParentConsole();
    QStringList args = programArguments(argc, argv);
    const QtArguments qt = splitQtArguments(args);

    // --help has a text of its own, so it is an ordinary option here rather
    // than QCommandLineParser's generated help.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption window(QStringLiteral("window"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QString(), QStringLiteral("FILE"));
    const QList<QCommandLineOption> known{help, version, window, pdf};
    QCommandLineParser parser;
    parser.addOptions(known);
    if (!parser.parse(QStringList{QStringLiteral("norumito-check")} + qt.own)) {
        const QString refused = refusedArgument(known, qt.own);
        if (!refused.isEmpty())
            return usage(QStringLiteral("unknown option: %1").arg(refused));
        // The one value an option takes is missing: --pdf given last.
        if (parser.unknownOptionNames().isEmpty() && !qt.own.isEmpty() && qt.own.constLast() == QLatin1String("--pdf"))
            return usage(QStringLiteral("--pdf needs the name of the file to write"));
        return usage(parser.errorText());
    }
    if (parser.isSet(help)) {
        out() << checkUsageText();
        out().flush();
        return 0;
    }
    if (parser.isSet(version)) {
        out() << "norumito-check " << NORUMITO_VERSION << "\n";
        out().flush();
        return 0;
    }
    args = parser.positionalArguments();
    if (parser.isSet(window) || parser.isSet(pdf))
        return sheetForms(argc, argv, qt, parser.isSet(window), parser.values(pdf), args);
    if (args.size() != 1 && args.size() != 4)
        return usage(QStringLiteral("give a date, or a date, a letter, a category and a message"));

    const auto date = parseDate(args.at(0));
    if (!date)
        return usage(QStringLiteral("not a date: %1").arg(args.at(0)));

    if (args.size() == 1) {
        printTable(*date);
        return 0;
    }

    const int student = parseStudentLetter(args.at(1));
    if (student == 0)
        return usage(QStringLiteral("not a student letter A..Y: %1").arg(args.at(1)));
    const int category = parseCategory(args.at(2));
    if (category < 0)
        return usage(QStringLiteral("not a category 0..3: %1").arg(args.at(2)));
    // The same check as the check window's: full-width digits and spaces
    // typed with the Japanese input method are the same message.
    const MessageCheck check = checkMessage(*date, student, category, args.at(3));
    if (check.verdict != MessageCheck::Match && check.verdict != MessageCheck::Mismatch)
        return usage(QStringLiteral("a completion message is 3 or 4 digits: %1").arg(args.at(3)));
    const QString &message = check.typed;
    const QString &expected = check.expected;
    const QString who = QStringLiteral("%1, %2 %3 (%4), %5")
                            .arg(QChar('A' + student - 1))
                            .arg(category)
                            .arg(bank::categoryNames().at(category), QString::fromLatin1(englishCategory[category]),
                                 date->toString(Qt::ISODate));
    if (check.verdict == MessageCheck::Match) {
        out() << "MATCH: " << message << " is right for " << who << ".\n"
              << "一致: " << message << " は正しい完了メッセージです。\n";
        out().flush();
        return 0;
    }
    out() << "NO MATCH: " << message << " is not right for " << who << "; expected " << expected << ".\n"
          << "不一致: " << message << " は正しくありません。正しくは " << expected << " です。\n";
    if (check.withoutLetter)
        out() << "It is the message made without a registered student letter (student number 0): Data.txt's "
                 "letter may end with a line end, Data.txt may begin with a byte-order mark (saved as \"UTF-8 "
                 "with BOM\"), or no letter may be registered.\n"
              << withoutLetterSentence() << "\n";
    out().flush();
    return exitMismatch;
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything opens a file: a descriptor left closed by the caller
    // would otherwise be the next file opened, and standard output with it.
    ensureStandardDescriptors();
    return finished(run(argc, argv));
}
