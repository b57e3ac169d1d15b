/*
 * Tests the pupils' completion messages, from the arithmetic behind them up to the command-line
 * tool that prints and checks them. The first tests call the check functions and the argument
 * readers directly. The others start norumito-check as a separate process and compare its exit
 * status and its two output streams with what those functions give: 0 for a match or finished
 * output, 1 for a mismatch, 2 for wrong use or output that cannot be written. Runs go through
 * runTool(), except where a test needs raw bytes or standard output sent elsewhere. Sheet tests
 * also read the written PDF back.
 */
#include "checktable.h"
#include "logic/checknumber.h"
#include "support/messagecases.h"
#include "support/pdf.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// Qt Test runs each private slot as a test. A slot whose name ends in _data is no test itself: it
// fills the table for the slot of the same name without the ending, which then runs once for each
// row. A data slot must therefore keep its name in step with its test, and the column names must
// match the QFETCH names.
class TstCheckNumber : public QObject
{
    Q_OBJECT
private slots:
    void studentsDifferOnEveryDay();
    void categoriesDifferForEveryStudent();
    void alwaysTwoDigitsAtMost();
    void message_data();
    void message();
    void checkRule_data();
    void checkRule();
    void typedArguments_data();
    void typedArguments();
    void toolTable();
    void toolCheck_data();
    void toolCheck();
    void toolAgreesWithCheckRule_data();
    void toolAgreesWithCheckRule();
    void toolCommandLine_data();
    void toolCommandLine();
    void toolPdf_data();
    void toolPdf();
    void toolPdfToday();
    void toolPdfToStandardOutput();
    void toolPdfToStandardOutputFails_data();
    void toolPdfToStandardOutputFails();
    void toolStandardOutputFails_data();
    void toolStandardOutputFails();
    void toolStandardOutputClosed_data();
    void toolStandardOutputClosed();
    void toolPdfKeepsTarget_data();
    void toolPdfKeepsTarget();
    void toolSheetArguments_data();
    void toolSheetArguments();
};

void TstCheckNumber::studentsDifferOnEveryDay()
{
    // By the sums worked out in message_data(), a student adds 37 times his number and the last
    // two digits remain. 37 and 100 have no common factor, so numbers 1 to 25 cannot meet: student
    // 1 adds 37, student 2 adds 74, student 3 adds 111, which leaves 11. The set drops duplicates,
    // so a size below 25 means that two students share a number.
    for (int day = 1; day <= 31; ++day) {
        for (int category = 0; category < 4; ++category) {
            QSet<int> seen;
            for (int student = 1; student <= 25; ++student)
                seen.insert(checkNumber(day, student, category));
            // The day and category are put in the failure text because the loops run inside a
            // single test without data rows, which would otherwise not tell which combination
            // failed.
            QVERIFY2(seen.size() == 25, qPrintable(QStringLiteral("day %1 category %2").arg(day).arg(category)));
        }
    }
}

void TstCheckNumber::categoriesDifferForEveryStudent()
{
    // Here the student is fixed and the category varies. A category adds 0, 25, 50 or 75, which
    // stay different in the last two digits whatever the day and student add. For student 3 on the
    // 7th the sums 188, 213, 238 and 263 leave 88, 13, 38 and 63.
    for (int day = 1; day <= 31; ++day) {
        for (int student = 1; student <= 25; ++student) {
            QSet<int> seen;
            for (int category = 0; category < 4; ++category)
                seen.insert(checkNumber(day, student, category));
            QVERIFY2(seen.size() == 4, qPrintable(QStringLiteral("day %1 student %2").arg(day).arg(student)));
        }
    }
}

// A pupil with no registered letter keeps student number 0; the message must
// still be made without a failure.
void TstCheckNumber::alwaysTwoDigitsAtMost()
{
    // The ranges go one step past the valid ones on both sides, and further for the student. The
    // negative values matter most: student -5, day 0 and category -1 sum to -185 + 0 - 25 = -210,
    // and in C++ the remainder of that by 100 is -10, which the lower bound would refuse.
    for (int day = 0; day <= 32; ++day)
        for (int student : {-5, 0, 1, 25, 26, 1000})
            for (int category = -1; category <= 4; ++category) {
                const int n = checkNumber(day, student, category);
                QVERIFY(n >= 0 && n <= 99);
            }
}

void TstCheckNumber::message_data()
{
    // The expected text is the day in two digits followed by the last two digits of the sum, the
    // latter without a leading zero. A message is therefore 3 or 4 characters long, and it has to
    // be compared as text, not as a number.
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("student");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("expected");
    // 3 x 37 + 7 x 11 + 1 x 25 = 213
    QTest::newRow("C, 7th, area") << 7 << 3 << 1 << QStringLiteral("0713");
    // 25 x 37 + 31 x 11 + 3 x 25 = 1341
    QTest::newRow("Y, 31st, weight of water") << 31 << 25 << 3 << QStringLiteral("3141");
    // 8 x 37 + 11 = 307: one digit after the day, no leading zero
    QTest::newRow("H, 1st, weight and length") << 1 << 8 << 0 << QStringLiteral("017");
    // 22 x 37 + 11 + 75 = 900
    QTest::newRow("V, 1st, weight of water: zero") << 1 << 22 << 3 << QStringLiteral("010");
    // 1 x 37 + 10 x 11 + 2 x 25 = 197, so 97 follows the day.
    QTest::newRow("A, 10th, volume") << 10 << 1 << 2 << QStringLiteral("1097");
}

void TstCheckNumber::message()
{
    QFETCH(int, day);
    QFETCH(int, student);
    QFETCH(int, category);
    QFETCH(QString, expected);
    QCOMPARE(completionMessage(day, student, category), expected);
}

// One table of typed messages (support/messagecases.h), answered by the check
// itself here, by norumito-check below and by the check window in its test.
void TstCheckNumber::checkRule_data()
{
    // A row holds just the position of its case. checkRule() and toolAgreesWithCheckRule() fetch
    // the list again and pick the entry by that position, so cases() has to give the same cases in
    // the same order on each call.
    QTest::addColumn<int>("index");
    const QList<messagecases::Case> cases = messagecases::cases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).name) << i;
}

void TstCheckNumber::checkRule()
{
    QFETCH(int, index);
    const messagecases::Case c = messagecases::cases().at(index);
    // Letters count from 1, so 'C' becomes 3 and 0 is left for a pupil without a letter.
    const int student = c.letter - 'A' + 1;
    const MessageCheck check = checkMessage(messagecases::day, student, c.category, c.typed);
    QCOMPARE(check.verdict, c.verdict);
    // The check reports the text it compared, which can differ from what was typed, so the table
    // holds the two forms separately as typed and compared.
    QCOMPARE(check.typed, c.compared);
    QCOMPARE(check.expected, c.expected);
    // Ties the table to the arithmetic: an expected message written wrongly in the table fails
    // here instead of being taken as the rule by the other tests that use it.
    QCOMPARE(check.expected, completionMessage(messagecases::day.day(), student, c.category));
    // A wrong message that starts with another day says so.
    QCOMPARE(check.otherDay, c.verdict == MessageCheck::Mismatch && c.compared.left(2) != c.expected.left(2));
    QCOMPARE(check.withoutLetter, c.withoutLetter);
    QCOMPARE(verdictWord(check), messagecases::verdictWordOf(c.verdict));
    // The detail is looked for as a part of the sentence, so the wording around it may change
    // without touching the table.
    QVERIFY2(verdictDetail(check).contains(c.detail), qPrintable(verdictDetail(check)));
    // Only the message of student number 0 of that day and category speaks of a missing letter.
    QCOMPARE(verdictDetail(check).contains(messagecases::withoutLetterSentence), c.withoutLetter);
}

void TstCheckNumber::typedArguments_data()
{
    QTest::addColumn<QString>("kind"); // "date", "letter" or "category"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("read"); // the date as 2024-05-07, the student or category number; "" = refused

    // Turns the plain names into the QString columns and keeps each row to one call. An empty last
    // argument means that the reader has to refuse the text.
    auto row = [](const char *name, const char *kind, const QString &typed, const QString &read) {
        QTest::newRow(name) << QString::fromLatin1(kind) << typed << read;
    };
    row("date with dashes", "date", QStringLiteral("2024-05-07"), QStringLiteral("2024-05-07"));
    row("date with slashes, one-digit month and day", "date", QStringLiteral("2024/5/7"), QStringLiteral("2024-05-07"));
    row("date in full-width digits and dashes", "date", QStringLiteral("２０２４－０５－０７"),
        QStringLiteral("2024-05-07"));
    row("date in full-width digits and slashes", "date", QStringLiteral("２０２４／５／７"),
        QStringLiteral("2024-05-07"));
    row("date with spaces around", "date", QStringLiteral(" \t2024-05-07 "), QStringLiteral("2024-05-07"));
    row("date with ideographic spaces around", "date", QStringLiteral("　２０２４／０５／０７　"),
        QStringLiteral("2024-05-07"));
    // The dash as a Japanese keyboard or input method types it, and the full stop.
    row("date with prolonged sound marks", "date", QStringLiteral("２０２４ー０５ー０７"),
        QStringLiteral("2024-05-07"));
    row("date with half-width prolonged sound marks", "date", QStringLiteral("2024ｰ05ｰ07"),
        QStringLiteral("2024-05-07"));
    row("date with minus signs", "date", QStringLiteral("2024−05−07"), QStringLiteral("2024-05-07"));
    row("date with hyphens", "date", QStringLiteral("2024‐05‐07"), QStringLiteral("2024-05-07"));
    row("date with non-breaking hyphens", "date", QStringLiteral("2024‑05‑07"), QStringLiteral("2024-05-07"));
    row("date with horizontal bars", "date", QStringLiteral("２０２４―０５―０７"), QStringLiteral("2024-05-07"));
    row("date with en dashes", "date", QStringLiteral("2024–5–7"), QStringLiteral("2024-05-07"));
    row("date with em dashes", "date", QStringLiteral("2024—05—07"), QStringLiteral("2024-05-07"));
    row("date with full stops", "date", QStringLiteral("2024.05.07"), QStringLiteral("2024-05-07"));
    row("date with full-width full stops", "date", QStringLiteral("２０２４．０５．０７"),
        QStringLiteral("2024-05-07"));
    // Each separator is read on its own, as a dash and a slash always were.
    row("date with a dash and a slash", "date", QStringLiteral("2024-05/07"), QStringLiteral("2024-05-07"));
    row("date with a full stop and a prolonged sound mark", "date", QStringLiteral("2024.05ー07"),
        QStringLiteral("2024-05-07"));
    // The separators here are accepted ones, so the refusal has to come from the calendar:
    // February 2024 has 29 days. The same goes for the full-width row with dashes further down.
    row("day that does not exist, prolonged sound marks", "date", QStringLiteral("２０２４ー０２ー３０"), QString());
    // The next rows mark the edge of what counts as a separator: the ideographic full stop and the
    // wave dash do not, two separators in a row are not read as one, and spaces are dropped around
    // the date but not inside it.
    row("date with ideographic full stops", "date", QStringLiteral("２０２４。０５。０７"), QString());
    row("date with two dashes in a row", "date", QStringLiteral("2024ーー05ー07"), QString());
    row("date with a wave dash", "date", QStringLiteral("2024〜05〜07"), QString());
    row("date with a space inside", "date", QStringLiteral("2024- 05-07"), QString());
    row("day that does not exist, full-width", "date", QStringLiteral("２０２４－０２－３０"), QString());
    // QChar::isDigit() is true for these Arabic-Indic digits, so a reader that relied on it alone
    // would let them through. The ASCII and the full-width digits are accepted, these are not.
    row("date in digits of another script", "date", QStringLiteral("٢٠٢٤-٠٥-٠٧"), QString());
    row("letter", "letter", QStringLiteral("C"), QStringLiteral("3"));
    row("lower-case letter", "letter", QStringLiteral("c"), QStringLiteral("3"));
    row("full-width letter", "letter", QStringLiteral("Ｃ"), QStringLiteral("3"));
    row("full-width lower-case letter", "letter", QStringLiteral("ｙ"), QStringLiteral("25"));
    row("letter with spaces around", "letter", QStringLiteral("　Ｃ "), QStringLiteral("3"));
    // The letters stop at Y, the 25th. Z would give student number 26 and has to be refused in its
    // full-width form too.
    row("full-width Z", "letter", QStringLiteral("Ｚ"), QString());
    row("two letters", "letter", QStringLiteral("ＣＣ"), QString());
    row("nothing but spaces", "letter", QStringLiteral("  "), QString());
    row("category number", "category", QStringLiteral("1"), QStringLiteral("1"));
    row("full-width category number", "category", QStringLiteral("１"), QStringLiteral("1"));
    // A leading zero is dropped, so 01 is category 1 and 00 is category 0. The rows further down
    // keep this from going too far: 10 is refused, not cut down to one of its digits, and a sign
    // is no part of a category.
    row("category with a leading zero", "category", QStringLiteral("01"), QStringLiteral("1"));
    row("full-width category with a leading zero", "category", QStringLiteral("０１"), QStringLiteral("1"));
    row("category 0 written 00", "category", QStringLiteral("00"), QStringLiteral("0"));
    row("category by name with spaces around", "category", QStringLiteral(" 水の重さ　"), QStringLiteral("3"));
    row("category 4, full-width", "category", QStringLiteral("４"), QString());
    row("category 10", "category", QStringLiteral("10"), QString());
    row("category with a sign", "category", QStringLiteral("+1"), QString());
    row("no category", "category", QString(), QString());
}

// How an argument of norumito-check, or a choice typed in the check window, is
// read: one rule for all (full-width forms made plain, spaces around dropped),
// and each reader refuses what is not its kind.
void TstCheckNumber::typedArguments()
{
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, read);
    if (kind == QLatin1String("date")) {
        // A refused date gives an empty optional, turned into an empty string here so that it
        // compares equal to the empty expectation. ISO form makes the comparison independent of
        // the separators that were typed.
        const std::optional<QDate> date = parseDate(typed);
        QCOMPARE(date ? date->toString(Qt::ISODate) : QString(), read);
    } else if (kind == QLatin1String("letter")) {
        // Student numbers start at 1, so 0 can stand for a refused letter.
        QCOMPARE(parseStudentLetter(typed), read.isEmpty() ? 0 : read.toInt());
    } else {
        // Category 0 is a real answer, as the row for 00 shows, so refusal has to be -1 here and
        // not 0 as for letters.
        QCOMPARE(parseCategory(typed), read.isEmpty() ? -1 : read.toInt());
    }
}

namespace {

// What one run of the tool left behind, with both streams decoded as UTF-8. The status stays -1
// when the tool did not start, crashed or ran out of time. No test expects that value, so such a
// run fails at the first comparison of the status.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// The environment of a machine with no display at all.
QProcessEnvironment noDisplay()
{
    // Works on a copy, so the test's own environment stays as it is. QT_QPA_PLATFORM goes too,
    // because a platform chosen for the test run, such as offscreen, would otherwise reach the
    // tool and hide that it cannot manage without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// An X display number nobody runs.
const QString missingDisplay = QStringLiteral(":4711");

// An X server for display :N listens on a socket file named XN in this folder. mid(1) drops the
// colon, so ":4711" looks for X4711. A name with a screen number, such as ":0.0", would not be
// found this way.
bool displayExists(const QString &display)
{
    return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display.mid(1)));
}

// Starts the tool, waits for its end and collects status, standard output and standard error
// separately. The caller has to check the status before relying on the text, since a failed run
// returns with both texts empty.
Run runTool(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    // The macro has to expand to a string literal, because QStringLiteral works on literals and
    // not on a variable holding the path.
    p.start(QStringLiteral(NORUMITO_CHECK_TOOL), args);
    Run r;
    // The wait is bounded, so a tool that hangs becomes a failed test after 60 seconds. The exit
    // status is looked at as well because the exit code means nothing after a crash.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

void TstCheckNumber::toolTable()
{
    // A date without further arguments asks for the whole table of that day.
    const Run r = runTool({QStringLiteral("2024-05-07")});
    QCOMPARE(r.status, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    for (int student = 1; student <= 25; ++student) {
        const QString letter(QChar('A' + student - 1));
        // The letter is searched for together with the space after it, so that for C a heading
        // such as "Completion messages for 2024-05-07" is not taken for the pupil's row.
        const auto row = std::find_if(lines.begin(), lines.end(),
                                      [&](const QString &l) { return l.startsWith(letter + QLatin1Char(' ')); });
        QVERIFY2(row != lines.end(), qPrintable(letter));
        // Empty parts are skipped, so the width of the columns does not matter. The row for C has
        // to come out as C, 0788, 0713, 0738, 0763.
        const QStringList cells = row->split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList expected{letter};
        for (int category = 0; category < 4; ++category)
            expected << completionMessage(7, student, category);
        QCOMPARE(cells, expected);
    }
    // The header names the categories in their order.
    QVERIFY(r.out.contains(QStringLiteral("0 重さ長さ")));
    // The line above has shown that category 0 is present. If category 1 were missing, indexOf()
    // would give -1 and the comparison would fail, so this also shows that it is there.
    QVERIFY(r.out.indexOf(QStringLiteral("1 面積")) > r.out.indexOf(QStringLiteral("0 重さ長さ")));
    QVERIFY(r.out.indexOf(QStringLiteral("3 水の重さ")) > r.out.indexOf(QStringLiteral("2 体積")));
}

void TstCheckNumber::toolCheck_data()
{
    // The status column carries the real verdict. The text is looked for anywhere in the output,
    // and "MATCH" is also a part of "NO MATCH", so a row needs both columns to mean anything.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");

    auto row = [](const char *name, QStringList args, int status, const QString &says) {
        QTest::newRow(name) << args << status << says;
    };
    row("right message", {"2024-05-07", "C", "1", "0713"}, 0, QStringLiteral("MATCH: 0713"));
    row("category by name", {"2024-05-07", "C", "面積", "0713"}, 0, QStringLiteral("MATCH"));
    row("slashes and lower case", {"2024/05/07", "c", "1", "0713"}, 0, QStringLiteral("一致"));
    row("short message", {"2024-01-01", "V", "3", "010"}, 0, QStringLiteral("MATCH"));
    // 0750 is what D has that day in this category: 4 x 37 + 77 + 25 = 250. A pupil who copies a
    // neighbour's number is told so by status 1.
    row("another pupil's number", {"2024-05-07", "C", "1", "0750"}, 1, QStringLiteral("expected 0713"));
    row("other category", {"2024-05-07", "C", "0", "0713"}, 1, QStringLiteral("NO MATCH"));
    // One day later the sum is 111 + 88 + 25 = 224, so both halves of the message change and
    // yesterday's 0713 no longer fits.
    row("another day", {"2024-05-08", "C", "1", "0713"}, 1, QStringLiteral("正しくは 0824"));
    // The right message is 010, the day 01 and then a single 0. Adding a zero to fill four places
    // makes it a different message, although the number after the day stays 0.
    row("leading zero added", {"2024-01-01", "V", "3", "0100"}, 1, QStringLiteral("expected 010"));
    row("no arguments", {}, 2, QStringLiteral("usage:"));
    row("too few", {"2024-05-07", "C"}, 2, QStringLiteral("usage:"));
    // The date is the sole argument here, so it is refused where the table would otherwise be
    // printed.
    row("not a date", {"2024-02-30"}, 2, QStringLiteral("not a date"));
    row("letter Z", {"2024-05-07", "Z", "1", "0713"}, 2, QStringLiteral("not a student letter"));
    row("category 4", {"2024-05-07", "C", "4", "0713"}, 2, QStringLiteral("not a category"));
    row("message not digits", {"2024-05-07", "C", "1", "07x3"}, 2, QStringLiteral("3 or 4 digits"));
    // Every argument as the Japanese input method types it: the very check of
    // the plain ones, down to the line that names them.
    const QString match = QStringLiteral("MATCH: 0713 is right for C, 1 面積 (area), 2024-05-07.\n");
    row("full-width letter", {"2024-05-07", "Ｃ", "1", "0713"}, 0, match);
    row("full-width lower-case letter", {"2024-05-07", "ｃ", "1", "0713"}, 0, match);
    row("full-width category", {"2024-05-07", "C", "１", "0713"}, 0, match);
    row("category 01", {"2024-05-07", "C", "01", "0713"}, 0, match);
    row("full-width category ０１", {"2024-05-07", "C", "０１", "0713"}, 0, match);
    row("full-width date with dashes", {"２０２４－０５－０７", "C", "1", "0713"}, 0, match);
    row("full-width date with slashes", {"２０２４／０５／０７", "C", "1", "0713"}, 0, match);
    row("full-width date with prolonged sound marks", {"２０２４ー０５ー０７", "C", "1", "0713"}, 0, match);
    row("date with minus signs", {"2024−05−07", "C", "1", "0713"}, 0, match);
    row("date with full stops", {"2024.05.07", "C", "1", "0713"}, 0, match);
    row("full-width date with full stops", {"２０２４．０５．０７", "C", "1", "0713"}, 0, match);
    // A refusal quotes the argument as it was typed, full-width characters included, unlike a
    // verdict, which names the plain forms. The full-width Z and category 4 rows below rely on the
    // same.
    row("date with ideographic full stops", {"２０２４。０５。０７", "C", "1", "0713"}, 2,
        QStringLiteral("not a date: ２０２４。０５。０７"));
    row("everything full-width", {"２０２４／０５／０７", "Ｃ", "１", "０７１３"}, 0, match);
    row("spaces around every argument", {" 2024-05-07 ", " C ", " 1 ", " 0713 "}, 0, match);
    row("ideographic spaces around", {"　２０２４－０５－０７　", "　Ｃ　", "　面積　", "　０７１３　"}, 0, match);
    // D in full-width is read as D and then judged as usual: the mismatch line shows the plain
    // letter and the right message 0750.
    row("full-width date, mismatch", {"２０２４－０５－０７", "Ｄ", "１", "0713"}, 1,
        QStringLiteral("NO MATCH: 0713 is not right for D, 1 面積 (area), 2024-05-07; expected 0750.\n"));
    row("full-width Z", {"2024-05-07", "Ｚ", "1", "0713"}, 2, QStringLiteral("not a student letter A..Y: Ｚ"));
    row("full-width category 4", {"2024-05-07", "C", "４", "0713"}, 2, QStringLiteral("not a category 0..3: ４"));
    row("full-width date that does not exist", {"２０２４－０２－３０", "C", "1", "0713"}, 2,
        QStringLiteral("not a date: ２０２４－０２－３０"));
    row("full-width date alone: the table", {"２０２４／０５／０７"}, 0,
        QStringLiteral("Completion messages for 2024-05-07"));
}

void TstCheckNumber::toolCheck()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, says);
    const Run r = runTool(args);
    QCOMPARE(r.status, status);
    // Both streams are joined, so this test does not tell which one a text came from.
    // toolCommandLine() and toolAgreesWithCheckRule() look at the streams separately.
    QVERIFY2((r.out + r.err).contains(says), qPrintable(r.out + r.err));
}

void TstCheckNumber::toolAgreesWithCheckRule_data()
{
    // Reuses the rows of checkRule(), so a case added to the shared table is put to the function
    // and to the tool without further work.
    checkRule_data();
}

// norumito-check answers every typed message as the check does: status 0 and
// MATCH, status 1 with the right message, or status 2 for what is not a
// message of 3 or 4 digits.
void TstCheckNumber::toolAgreesWithCheckRule()
{
    QFETCH(int, index);
    const messagecases::Case c = messagecases::cases().at(index);
    // The letter and the category are passed in their plain forms. The message goes in as typed,
    // because reading it is what is compared here.
    QStringList args{messagecases::day.toString(Qt::ISODate), QString(QLatin1Char(c.letter)),
                     QString::number(c.category), c.typed};
    // A message that starts with a dash follows "--", which ends the options.
    if (c.typed.startsWith(QLatin1Char('-')))
        args.prepend(QStringLiteral("--"));
    const Run r = runTool(args, noDisplay());
    switch (c.verdict) {
    case MessageCheck::Match:
        QCOMPARE(r.status, 0);
        // The line has to begin with the word, since "NO MATCH: ..." contains "MATCH: ..." as
        // well. The space after the message keeps a longer number from passing for it.
        QVERIFY2(r.out.startsWith(QStringLiteral("MATCH: %1 ").arg(c.compared)), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("一致: %1 は正しい").arg(c.compared)), qPrintable(r.out));
        QCOMPARE(r.err, QString());
        break;
    case MessageCheck::Mismatch:
        QCOMPARE(r.status, 1);
        QVERIFY2(r.out.startsWith(QStringLiteral("NO MATCH: %1 ").arg(c.compared)), qPrintable(r.out));
        // The full stop closes the number: with 010 expected, a line saying "expected 0100." does
        // not pass.
        QVERIFY2(r.out.contains(QStringLiteral("expected %1.").arg(c.expected)), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("正しくは %1 です").arg(c.expected)), qPrintable(r.out));
        // The line on a missing letter, in both languages, only for student number 0's message.
        QCOMPARE(r.out.contains(messagecases::withoutLetterEnglish), c.withoutLetter);
        QCOMPARE(r.out.contains(QStringLiteral("\n") + messagecases::withoutLetterSentence + QStringLiteral("\n")),
                 c.withoutLetter);
        // The verdict takes one line in English and one in Japanese. The remark on the missing
        // letter adds two more, so a stray line in either case is noticed.
        QCOMPARE(r.out.count(QLatin1Char('\n')), c.withoutLetter ? 4 : 2);
        QCOMPARE(r.err, QString());
        break;
    // Verdicts other than a match or a mismatch mean that the text is no message at all. The tool
    // then quotes what was typed on standard error and leaves standard output empty, so a script
    // reading it gets no half answer.
    default:
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.startsWith(
                     QStringLiteral("norumito-check: a completion message is 3 or 4 digits: %1\n").arg(c.typed)),
                 qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("usage:")));
        QCOMPARE(r.out, QString());
        break;
    }
}

void TstCheckNumber::toolCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // how standard output begins; empty: nothing
    QTest::addColumn<QString>("err"); // how standard error begins; empty: nothing

    // Only the beginning of the usage text is fixed here, so lines can be added further down
    // without changing these rows.
    const QString usage = QStringLiteral("usage:\n  norumito-check DATE\n");
    // The expected version comes in as a macro, which has to be a string literal like the path of
    // the tool.
    const QString version = QStringLiteral("norumito-check %1\n").arg(QStringLiteral(NORUMITO_EXPECTED_VERSION));
    const QString match = QStringLiteral("MATCH: 0713 is right for C, 1 面積 (area), 2024-05-07.\n");
    auto row = [](const char *name, const QStringList &args, int status, const QString &out, const QString &err) {
        QTest::newRow(name) << args << status << out << err;
    };
    row("--help", {"--help"}, 0, usage, QString());
    row("-h", {"-h"}, 0, usage, QString());
    row("--help with a date", {"2024-05-07", "--help"}, 0, usage, QString());
    row("--version", {"--version"}, 0, version, QString());
    // -platform takes a value, so "offscreen" has to be passed over with it. Otherwise it would be
    // left among the arguments and be read as a date.
    row("Qt's option before --version", {"-platform", "offscreen", "--version"}, 0, version, QString());
    row("Qt's option with two dashes", {"--platform", "offscreen", "--help"}, 0, usage, QString());
    // The mirror case of the value above: -reverse takes none, so the C behind it must remain the
    // pupil's letter, while "fusion" belongs to -style.
    row("Qt's options around a check", {"-style", "fusion", "2024-05-07", "-reverse", "C", "1", "0713"}, 0, match,
        QString());
    // With "=" the value is in the same argument, so the next one, the date, must not be
    // swallowed.
    row("Qt's option written with =", {"-qmljsdebugger=port:1234", "2024-05-07", "C", "1", "0713"}, 0, match,
        QString());
    row("a message after --", {"--", "2024-05-07", "C", "1", "0713"}, 0, match, QString());
    // The whole line is read before --help is acted on: the wrong option is reported with status 2
    // although help was asked for too.
    row("a wrong option wins over --help", {"--bogus", "--help"}, 2, QString(),
        QStringLiteral("norumito-check: unknown option: --bogus\n\n") + usage);
    row("a Qt option misspelt", {"-platfrom", "offscreen", "2024-05-07"}, 2, QString(),
        QStringLiteral("norumito-check: unknown option: -platfrom\n\n") + usage);
    row("--version is no date", {"--version", "2024-05-07"}, 0, version, QString());
}

// The command line itself, on a machine without a display: help and version
// on standard output with status 0, Qt's own options passed over, a wrong
// option refused on standard error with the usage.
void TstCheckNumber::toolCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Run r = runTool(args, noDisplay());
    QCOMPARE(r.status, status);
    // An empty expectation needs its own comparison, because startsWith() with an empty string is
    // true for any text and would let unexpected output pass.
    if (out.isEmpty())
        QCOMPARE(r.out, QString());
    else
        QVERIFY2(r.out.startsWith(out), qPrintable(r.out));
    if (err.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
}

void TstCheckNumber::toolPdf_data()
{
    QTest::addColumn<QStringList>("args"); // "FILE" stands for the PDF's path
    QTest::addColumn<QDate>("date");
    QTest::newRow("date first") << QStringList{"2026-12-15", "--pdf", "FILE"} << QDate(2026, 12, 15);
    QTest::newRow("--pdf first, date with slashes") << QStringList{"--pdf", "FILE", "2024/05/07"} << QDate(2024, 5, 7);
    QTest::newRow("full-width date with spaces around")
        << QStringList{"　２０２４／０５／０７ ", "--pdf", "FILE"} << QDate(2024, 5, 7);
}

// The sheet is written without any display, from a terminal without a
// desktop session (no runtime folder): one A4 page holding the date in
// Japanese and, row by row, the very messages the printed table gives; the
// tool prints its own lines and nothing else.
void TstCheckNumber::toolPdf()
{
    // Follows one sheet from the command line to the text in the PDF, then holds it against a
    // second run that prints the table for the same date.
    QFETCH(QStringList, args);
    QFETCH(QDate, date);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sheet.pdf"));
    // FILE has to be a whole argument in the row, since indexOf() on a list looks for an equal
    // element. A row without it would give -1, which replace() does not accept.
    args.replace(args.indexOf(QStringLiteral("FILE")), file);

    // Without XDG_RUNTIME_DIR Qt may print a warning of its own on standard error. The comparison
    // of that stream with an empty string below is what catches it.
    QProcessEnvironment env = noDisplay();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const Run r = runTool(args, env);
    QCOMPARE(r.status, 0);
    QVERIFY2(r.out.contains(file), qPrintable(r.out));
    QCOMPARE(r.err, QString());

    // The helper returns a description of what is wrong with the sheet, and an empty text when
    // there is nothing to report, so the text doubles as the failure message.
    const QString faults = daySheetFaults(file, date);
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    const QList<QStringList> rows = sheetRows(readPdf(file).text);

    // The same 100 messages, in the same order, as the printed table.
    const Run table = runTool({date.toString(Qt::ISODate)});
    QCOMPARE(table.status, 0);
    QStringList printed;
    for (const QString &line : table.out.split(QLatin1Char('\n'))) {
        const QStringList cells = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Picks the pupils' rows out of the printed table: five cells, the first a single capital
        // letter. Headings and the lines naming the categories do not have this shape. mid(1) then
        // drops the letter and keeps the four messages.
        if (cells.size() == 5 && cells.at(0).size() == 1 && cells.at(0).at(0).isUpper())
            printed << cells.mid(1);
    }
    QStringList onSheet;
    // A row read back from the sheet has two cells before its messages, not one as in the printed
    // table, so two are dropped.
    for (const QStringList &row : rows)
        onSheet << row.mid(2);
    // 25 pupils with 4 messages each. The count is checked first because two empty lists would
    // also compare equal, for example if the filter above no longer fitted the printed table.
    QCOMPARE(printed.size(), 100);
    QCOMPARE(onSheet, printed);
}

// Without a date the sheet is today's (either side of midnight while it runs).
void TstCheckNumber::toolPdfToday()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("today.pdf"));
    // The date is taken on both sides of the run, as the tool reads the clock somewhere in
    // between. If midnight falls into the run, the sheet may be right for either day, so faults
    // against the first date are forgiven when it fits the second.
    const QDate before = QDate::currentDate();
    const Run r = runTool({QStringLiteral("--pdf"), file}, noDisplay());
    const QDate after = QDate::currentDate();
    QCOMPARE(r.status, 0);
    const QString faults = daySheetFaults(file, before);
    QVERIFY2(faults.isEmpty() || daySheetFaults(file, after).isEmpty(), qPrintable(faults));
}

// "--pdf -" writes the sheet to standard output, which then holds the PDF
// and nothing else; the report goes to standard error and no file named "-"
// appears.
void TstCheckNumber::toolPdfToStandardOutput()
{
    // Uses QProcess directly because runTool() decodes the output as UTF-8, which would spoil the
    // bytes of a PDF, and because the tool has to work in a folder of its own.
    QTemporaryDir dir;
    QProcess p;
    p.setProcessEnvironment(noDisplay());
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(NORUMITO_CHECK_TOOL),
            {QStringLiteral("2024-05-07"), QStringLiteral("--pdf"), QStringLiteral("-")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QByteArray out = p.readAllStandardOutput();
    const QString err = QString::fromUtf8(p.readAllStandardError());

    QVERIFY2(out.startsWith("%PDF-"), out.left(40).constData());
    // Trimmed because a line end may follow the closing mark of a PDF. Text printed after the
    // sheet would still be found.
    QVERIFY(out.trimmed().endsWith("%%EOF"));
    QCOMPARE(err,
             QStringLiteral("Wrote the sheet for 2024-05-07 to standard output.\n"
                            "2024年5月7日の確認表を標準出力に書き出しました。\n"));
    // The folder was the tool's working directory and started empty, so a file named "-", or any
    // other left there, shows up in the failure text.
    QVERIFY2(QDir(dir.path()).isEmpty(),
             qPrintable(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ')));

    // The bytes are the whole sheet of that day.
    QTemporaryDir read;
    // The copy goes into a second folder, and the helper that checks a sheet can then read it by
    // its path like one the tool wrote itself.
    const QString file = read.filePath(QStringLiteral("sheet.pdf"));
    QFile copy(file);
    QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(out) == out.size());
    // Closed before the check, so that buffered bytes are in the file when it is read.
    copy.close();
    const QString faults = daySheetFaults(file, QDate(2024, 5, 7));
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

void TstCheckNumber::toolPdfToStandardOutputFails_data()
{
    QTest::addColumn<QString>("target"); // where standard output goes: "/dev/full" or "full disk"
    QTest::addColumn<QString>("reason");
    // Linux answers a write to /dev/full with "No space left on device". The other row writes to
    // an ordinary file under a size limit, for which the system's text is "File too large".
    QTest::newRow("a device that refuses writes") << "/dev/full"
                                                  << "No space left on device";
    QTest::newRow("a file on a full disk") << "full disk"
                                           << "File too large";
}

// Standard output that cannot take the sheet: status 2 and one line saying
// why, and no report of a written sheet.
void TstCheckNumber::toolPdfToStandardOutputFails()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    // Only the device row depends on the machine. The other one makes its own file and is not
    // skipped.
    if (target.startsWith(QLatin1Char('/')) && !QFileInfo::exists(target))
        QSKIP("this machine has no such device");
    QTemporaryDir dir;
    QProcess p;
    p.setProcessEnvironment(noDisplay());
    p.setWorkingDirectory(dir.path());
    // A target that begins with a slash is used as a path, anything else becomes a file in the
    // temporary folder.
    p.setStandardOutputFile(target.startsWith(QLatin1Char('/')) ? target : dir.filePath(QStringLiteral("out.pdf")));
    {
        // The optional stays empty for the device. For the file it holds the limit while the tool
        // starts and runs, and it ends with the block, before the results are looked at.
        std::optional<FileSizeLimit> limit;
        if (!target.startsWith(QLatin1Char('/')))
            limit.emplace(4096);
        p.start(QStringLiteral(NORUMITO_CHECK_TOOL),
                {QStringLiteral("--pdf"), QStringLiteral("-"), QStringLiteral("2024-05-07")});
        QVERIFY(p.waitForFinished(60000));
    }
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.startsWith(QStringLiteral("norumito-check: cannot write the sheet to standard output: ")),
             qPrintable(err));
    QVERIFY2(err.contains(reason), qPrintable(err));
    // Exactly one line end means that neither a second complaint nor the report of a written sheet
    // follows the error.
    QCOMPARE(err.count(QLatin1Char('\n')), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("-"))));
}

void TstCheckNumber::toolStandardOutputFails_data()
{
    QTest::addColumn<QStringList>("args"); // "DIR" stands for a temporary folder
    QTest::addColumn<int>("status"); // the status when the lines are written
    QTest::newRow("the table") << QStringList{"2024-05-07"} << 0;
    QTest::newRow("a match") << QStringList{"2024-05-07", "C", "1", "0713"} << 0;
    QTest::newRow("a mismatch") << QStringList{"2024-05-07", "C", "1", "0750"} << 1;
    // Without a letter the student number is 0 and the sum is 77 + 25 = 102. The 2 without a
    // leading zero gives 072, which is a mismatch for C and prints the longer answer.
    QTest::newRow("student number 0's message") << QStringList{"2024-05-07", "C", "1", "072"} << 1;
    QTest::newRow("the usage") << QStringList{"--help"} << 0;
    QTest::newRow("the version") << QStringList{"--version"} << 0;
    // DIR is replaced inside the argument, so it can be the first part of a path. The sheet goes
    // to a file here, and it is the printed report that standard output refuses.
    QTest::newRow("the report of a written sheet") << QStringList{"2024-05-07", "--pdf", "DIR/sheet.pdf"} << 0;
}

// Printed lines that standard output does not take are no answer: status 2
// and one line on standard error saying so, whatever the answer was. The
// same lines written where they fit give the status of the answer.
void TstCheckNumber::toolStandardOutputFails()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("this machine has no /dev/full");
    QTemporaryDir dir;
    for (QString &arg : args)
        arg.replace(QStringLiteral("DIR"), dir.path());

    // The first run shows that the arguments are good and that there is something to print. A
    // status of 2 in the second run, with the same arguments, then comes from /dev/full and not
    // from the command line.
    const Run written = runTool(args, noDisplay());
    QCOMPARE(written.status, status);
    QVERIFY(!written.out.isEmpty());
    QCOMPARE(written.err, QString());

    QProcess p;
    p.setProcessEnvironment(noDisplay());
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(NORUMITO_CHECK_TOOL), args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // The failure outranks the answer: the mismatch rows, which gave 1 above, have to give 2 here.
    QCOMPARE(p.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()),
             QStringLiteral("norumito-check: cannot write to standard output: No space left on device\n"));
}

void TstCheckNumber::toolStandardOutputClosed_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    QTest::newRow("the table") << QStringList{"2024-05-07"} << QString();
    QTest::newRow("a check") << QStringList{"2024-05-07", "C", "1", "0713"} << QString();
    // The report of a written sheet still appears, because it goes to standard error, which stays
    // open.
    QTest::newRow("the sheet to standard output")
        << QStringList{"2024-05-07", "--pdf", "-"}
        << QStringLiteral("Wrote the sheet for 2024-05-07 to standard output.\n"
                          "2024年5月7日の確認表を標準出力に書き出しました。\n");
}

// Started with standard output closed (">&-"), the tool writes to /dev/null
// in its place: no failure, and no descriptor that Qt opened for itself
// taking the lines or the PDF meant for standard output.
void TstCheckNumber::toolStandardOutputClosed()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    QProcess p;
    p.setProcessEnvironment(noDisplay());
    // QProcess connects standard output for its child, so a shell is put in between to close it.
    // The first argument after the script becomes "$0", here the path of the tool, and the rest
    // become "$@", quoted so that each stays one argument. exec puts the tool in the shell's
    // place, so the exit status is the tool's own.
    p.start(
        QStringLiteral("/bin/sh"),
        QStringList{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" >&-"), QStringLiteral(NORUMITO_CHECK_TOOL)}
            + args);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardError()), err);
}

void TstCheckNumber::toolPdfKeepsTarget_data()
{
    QTest::addColumn<QString>("target"); // a kind that makeSheetTarget() makes
    QTest::addColumn<bool>("diskFull"); // writes stop short, as on a full disk
    QTest::addColumn<QString>("reason");
    // The reason is the text the failure has to contain. It differs by how the target refuses: a
    // full device, a file that may not grow, or a kind of file that cannot take a sheet at all.
    QTest::newRow("device node that refuses writes") << "full device" << false << "No space left on device";
    QTest::newRow("link to such a node") << "full link" << false << "No space left on device";
    QTest::newRow("earlier sheet, disk full") << "sheet" << true << "File too large";
    QTest::newRow("link to an earlier sheet, disk full") << "sheet link" << true << "File too large";
    QTest::newRow("new name, disk full") << "new" << true << "File too large";
    // Opening a named pipe for writing normally waits until someone opens it for reading. A tool
    // that did so would hang until runTool() gives up, and the status would be -1 instead of 2.
    QTest::newRow("named pipe nothing reads") << "pipe" << false << "nothing reads from";
    QTest::newRow("folder") << "folder" << false << "it is a folder";
}

// A sheet that cannot be written ends with status 2 and one line saying why,
// and leaves the folder exactly as it was: no file, device, pipe or link lost
// or replaced, no half-written file left behind. Nothing waits for a reader.
void TstCheckNumber::toolPdfKeepsTarget()
{
    QFETCH(QString, target);
    QFETCH(bool, diskFull);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString skip;
    // An empty path means that this kind of target could not be made here. The reason is then in
    // skip and becomes the text of the skipped test.
    const QString file = makeSheetTarget(dir.path(), target, &skip);
    if (file.isEmpty())
        QSKIP(qPrintable(skip));
    // Taken after the target is made and before the tool runs, so the comparison at the end covers
    // just what the tool did to the folder.
    const QStringList before = folderSnapshot(dir.path());

    // Declared outside the block, because the result is needed after the limit has ended with it.
    Run r;
    {
        std::optional<FileSizeLimit> limit;
        if (diskFull)
            limit.emplace(4096);
        r = runTool({QStringLiteral("2026-12-15"), QStringLiteral("--pdf"), file}, noDisplay());
    }
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.startsWith(QStringLiteral("norumito-check: cannot write %1: ").arg(file)), qPrintable(r.err));
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY(r.out.isEmpty());
    // Comparing the whole folder finds a changed or replaced target as well as a temporary file
    // that was not removed.
    QCOMPARE(folderSnapshot(dir.path()), before);
}

void TstCheckNumber::toolSheetArguments_data()
{
    QTest::addColumn<QStringList>("args"); // "DIR" stands for a temporary folder
    QTest::addColumn<QString>("says");
    QTest::addColumn<bool>("oneLine"); // a plain one-line message, not the usage text
    QTest::addColumn<QString>("display"); // DISPLAY; empty: none at all

    // Leaving out the display means that the tool gets no DISPLAY at all, which is a different
    // failure from one that is set and does not answer.
    auto row = [](const char *name, QStringList args, const QString &says, bool oneLine,
                  const QString &display = QString()) { QTest::newRow(name) << args << says << oneLine << display; };
    row("window without a display", {"--window"}, QStringLiteral("--window needs a display"), true);
    // A stale DISPLAY (a remote login, sudo without the X authority): one
    // line and status 2, not Qt's abort.
    row("window with a display that does not answer", {"--window"},
        QStringLiteral("norumito-check: --window cannot reach the display %1 ").arg(missingDisplay), true,
        missingDisplay);
    // DISPLAY says :0 and the option names another one. The message has to name the option's
    // display, which shows that -display wins over the environment.
    row("window with Qt's -display naming one that does not answer", {"-display", missingDisplay, "--window"},
        QStringLiteral("cannot reach the display %1 ").arg(missingDisplay), true, QStringLiteral(":0"));
    row("window with a date, no display", {"--window", "2026-12-15"}, QStringLiteral("needs a display"), true);
    row("window with a full-width date, no display", {"--window", "２０２６／１２／１５"},
        QStringLiteral("needs a display"), true);
    // There is no display in this row either, yet the complaint is about the date: the arguments
    // are checked before the display is looked for.
    row("window with a bad date", {"--window", "2026-13-01"}, QStringLiteral("not a date: 2026-13-01"), false);
    row("pdf without a file", {"2026-12-15", "--pdf"}, QStringLiteral("--pdf needs the name"), false);
    row("pdf and window", {"--window", "--pdf", "DIR/a.pdf"}, QStringLiteral("not both"), false);
    row("pdf with two dates", {"2026-12-15", "2026-12-16", "--pdf", "DIR/a.pdf"}, QStringLiteral("at most one date"),
        false);
    row("pdf with an unknown option", {"--pdf", "DIR/a.pdf", "--colour"}, QStringLiteral("unknown option: --colour"),
        false);
    // The command line itself is right here and only the writing fails, so the tool gives one line
    // and no usage text.
    row("pdf into a missing folder", {"2026-12-15", "--pdf", "DIR/missing/a.pdf"}, QStringLiteral("cannot write"),
        true);
}

// Wrong uses of --window and --pdf end with status 2 and say why; nothing is written.
void TstCheckNumber::toolSheetArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    QFETCH(bool, oneLine);
    QFETCH(QString, display);
    QTemporaryDir dir;
    for (QString &arg : args)
        arg.replace(QStringLiteral("DIR"), dir.path());
    // Rows that set a display count on nothing answering at the missing one. If a server happens
    // to run there, the window could really open, so the test is skipped.
    if (!display.isEmpty() && displayExists(missingDisplay))
        QSKIP("the display that should not exist is there");

    QProcessEnvironment env = noDisplay();
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    const Run r = runTool(args, env);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // The two kinds of failure are told apart here: a command that was understood but cannot be
    // carried out gets one line, a wrongly written one gets the usage text as well.
    if (oneLine) {
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QVERIFY(!r.err.contains(QStringLiteral("usage:")));
    } else {
        QVERIFY(r.err.contains(QStringLiteral("usage:")));
    }
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
}

// Runs the tests with a QCoreApplication, so this program needs no display itself. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstCheckNumber)
#include "tst_checknumber.moc"
