/*
 * Reads the bank through its lookup functions and compares the entries with each other, with the
 * multiplier list and with rows written out by hand. Most tests take a category as their data row
 * and loop over the entry numbers, which start at 1. Two small parsers split prompts and answers
 * into numbers and units, and one table of known exceptions tells the tests where a mismatch is
 * required. The tests share no changing state, so each row can run alone.
 */
#include "logic/bank.h"
#include "platform/error.h"
#include "logic/selfstudy.h"
#include "support/raised.h"

#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

// The question bank tested by what must hold of it: every answer is made of
// the multipliers its indexes name, the counts are the test lengths, the
// pairs mirror each other; the few entries that depart from the notation are
// written out, with a few ordinary rows.
class TstBank : public QObject
{
    Q_OBJECT
private slots:
    void answersAreMadeOfTheirMultipliers_data();
    void answersAreMadeOfTheirMultipliers();
    void literalEntries_data();
    void literalEntries();
    void emptyEntries_data();
    void emptyEntries();
    void countsAndLengths_data();
    void countsAndLengths();
    void repeatedEntriesOfWeightAndLength_data();
    void repeatedEntriesOfWeightAndLength();
    void pairsAreMirrored_data();
    void pairsAreMirrored();
    void outsideTheTableIsARangeError_data();
    void outsideTheTableIsARangeError();
};

namespace {

// The entries whose texts depart from the notation "from>to" and
// "<left>from=<right>to", each with the way it departs.
enum Oddity { None, SpaceAfterSigns, LowerCaseMl, KLl };

// The exceptions bind both ways: a listed entry must depart from the notation and an unlisted one
// must not. Correcting such a text in the bank therefore means removing it here and in
// literalEntries_data().
Oddity oddityOf(int category, int number)
{
    if (category == 2 && (number == 19 || number == 20))
        return SpaceAfterSigns;
    if (category == 2 && number == 13)
        return LowerCaseMl;
    if (category == 3 && number == 11)
        return KLl;
    return None;
}

struct Parts
{
    QString from, to;
};

// The units of a prompt, "from>to" (a space may follow ">").
std::optional<Parts> promptUnits(const QString &prompt)
{
    // The optional space stays outside the groups, so "m3> kL" gives "m3" and "kL". A trailing
    // space is kept: "kg>g " gives "kg" and "g ".
    static const QRegularExpression re(QStringLiteral("^([^>]+)> ?([^>]+)$"));
    const QRegularExpressionMatch m = re.match(prompt);
    if (!m.hasMatch())
        return std::nullopt;
    return Parts{m.captured(1), m.captured(2)};
}

struct AnswerParts
{
    QString left, from, right, to;
};

// The parts of an answer, "<left>from=<right>to" (a space may follow "=").
std::optional<AnswerParts> answerParts(const QString &answer)
{
    // A unit may contain digits but not begin with one, so the whole number goes to the first
    // group: "1km2=1000000m2" splits into 1, km2, 1000000 and m2.
    static const QRegularExpression re(QStringLiteral("^(\\d+)([^=\\d][^=]*)= ?(\\d+)([^=]+)$"));
    const QRegularExpressionMatch m = re.match(answer);
    if (!m.hasMatch())
        return std::nullopt;
    return AnswerParts{m.captured(1), m.captured(2), m.captured(3), m.captured(4)};
}

// Printable ASCII, space included. With this established, toLatin1() loses nothing in the messages
// and byte comparisons.
bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

} // namespace

void TstBank::answersAreMadeOfTheirMultipliers_data()
{
    QTest::addColumn<int>("category");
    for (int c = 0; c < bank::categoryCount; ++c)
        QTest::addRow("category %d", c) << c;
}

// Every non-empty entry: the answer's two numbers are the multiplier-list
// items its indexes name, and the answer converts between the prompt's units,
// but where an entry is known to depart from the notation.
void TstBank::answersAreMadeOfTheirMultipliers()
{
    QFETCH(int, category);
    int checked = 0;
    for (int n = 1; n <= bank::entryCount; ++n) {
        if (!bank::isNonEmpty(category, n))
            continue;
        ++checked;
        const QString prompt = bank::Mondai(category, n);
        const QString answer = bank::Kaitou(category, n);
        // Shown with a failed check, so that the entry can be found although one row covers a
        // whole category.
        const QByteArray where = QByteArray::number(n) + ": " + prompt.toLatin1() + " / " + answer.toLatin1();
        QVERIFY2(isAscii(prompt) && isAscii(answer), where);
        const auto units = promptUnits(prompt);
        const auto parts = answerParts(answer);
        // Both parsers return nothing on a text they cannot split, so this must come before the
        // dereferences below.
        QVERIFY2(units && parts, where);
        // The indexes count from 0: "1t=1000kg" has 0 and 3, which name the multipliers "1" and
        // "1000".
        QVERIFY2(parts->left == bank::multipliers().at(bank::SeikaiLB1(category, n)), where);
        QVERIFY2(parts->right == bank::multipliers().at(bank::SeikaiLB2(category, n)), where);
        // One side of every conversion is "1".
        QVERIFY2(parts->left == QLatin1String("1") || parts->right == QLatin1String("1"), where);

        const Oddity oddity = oddityOf(category, n);
        // A space after ">" goes with a space after "=", nowhere else.
        QCOMPARE(prompt.contains(QLatin1String("> ")), oddity == SpaceAfterSigns);
        QCOMPARE(answer.contains(QLatin1String("= ")), oddity == SpaceAfterSigns);
        // Compares the match with the expected outcome instead of requiring a match. For "mL>L"
        // with the answer "1000ml=1L" the left units have to differ.
        QVERIFY2((parts->from == units->from) == (oddity != LowerCaseMl), where);
        // Here "kLl" in the prompt against "kL" in the answer is the one required mismatch.
        QVERIFY2((parts->to == units->to) == (oddity != KLl), where);
    }
    // Guards the `continue` above: if entries were wrongly taken as empty, the loop would check
    // too few and still pass.
    QCOMPARE(checked, testLength(category));
}

void TstBank::literalEntries_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("prompt");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    auto entry
        = [](const char *why, int category, int number, const char *prompt, const char *answer, int left, int right) {
              // Category and entry go into the row name because several rows share the same
              // reason.
              QTest::addRow("%s (category %d entry %d)", why, category, number)
                  << category << number << QByteArray(prompt) << QByteArray(answer) << left << right;
          };
    // A few ordinary rows, one per category and direction.
    entry("first", 0, 1, "t>kg", "1t=1000kg", 0, 3);
    // Index 5 names 1000000, the largest multiplier used in these rows.
    entry("largest multiplier", 1, 7, "km2>m2", "1km2=1000000m2", 0, 5);
    entry("reverse", 1, 17, "m2>km2", "1000000m2=1km2", 5, 0);
    entry("larger unit on the right", 3, 3, "dL>kg(L)", "10dL=1kg(L)", 1, 0);
    entry("its partner", 3, 13, "kg(L)>dL", "1kg(L)=10dL", 0, 1);
    entry("last of the longest category", 2, 18, "cm3>dL", "100cm3=1dL", 2, 0);
    // The entries that depart from the notation or end in a space.
    entry("trailing space", 0, 2, "kg>g ", "1kg=1000g ", 0, 3);
    entry("trailing space", 0, 4, "km>m ", "1km=1000m ", 0, 3);
    entry("space after the signs", 2, 19, "m3> kL", "1m3= 1kL", 0, 0);
    entry("space after the signs", 2, 20, "cm3> mL", "1cm3= 1mL", 0, 0);
    entry("lower-case ml", 2, 13, "mL>L", "1000ml=1L", 3, 0);
    entry("kLl", 3, 11, "kg(L)>kLl", "1000kg(L)=1kL", 3, 0);
    // Both sides are "1", so the answer is right with both lists left on their first row.
    entry("both indexes 0", 2, 9, "kL>m3", "1kL=1m3", 0, 0);
    entry("both indexes 0", 2, 10, "mL>cm3", "1mL=1cm3", 0, 0);
}

// Compared as bytes, so a lost trailing space or a changed letter case shows.
void TstBank::literalEntries()
{
    QFETCH(int, category);
    QFETCH(int, number);
    QFETCH(QByteArray, prompt);
    QFETCH(QByteArray, answer);
    QFETCH(int, left);
    QFETCH(int, right);
    QVERIFY(bank::isNonEmpty(category, number));
    // The rows hold plain bytes, and the texts are ASCII, so the conversion is exact.
    QCOMPARE(bank::Mondai(category, number).toLatin1(), prompt);
    QCOMPARE(bank::Kaitou(category, number).toLatin1(), answer);
    QCOMPARE(bank::SeikaiLB1(category, number), left);
    QCOMPARE(bank::SeikaiLB2(category, number), right);
}

void TstBank::emptyEntries_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QList<int>>("numbers");
    // Empty entries come in pairs ten apart, 8 with 18 and so on, as pairsAreMirrored() demands.
    // Six of them leave 14 of 20 entries, the count expected in countsAndLengths_data().
    QTest::newRow("weight and length") << 0 << QList<int>{8, 9, 10, 18, 19, 20};
    QTest::newRow("area") << 1 << QList<int>{8, 9, 10, 18, 19, 20};
    QTest::newRow("volume") << 2 << QList<int>{};
    QTest::newRow("weight of water") << 3 << QList<int>{9, 10, 19, 20};
}

// An empty entry is still inside the table: its lookups raise no error but give empty texts and
// index 0. Index 0 alone therefore does not mark an entry as empty, since "1kL=1m3" has it on both
// sides.
void TstBank::emptyEntries()
{
    QFETCH(int, category);
    QFETCH(QList<int>, numbers);
    for (int n = 1; n <= bank::entryCount; ++n) {
        const bool empty = numbers.contains(n);
        QCOMPARE(bank::isNonEmpty(category, n), !empty);
        QCOMPARE(bank::Mondai(category, n).isEmpty(), empty);
        if (empty) {
            QVERIFY(bank::Kaitou(category, n).isEmpty());
            QCOMPARE(bank::SeikaiLB1(category, n), 0);
            QCOMPARE(bank::SeikaiLB2(category, n), 0);
        } else {
            QVERIFY(!bank::Kaitou(category, n).isEmpty());
        }
    }
}

void TstBank::countsAndLengths_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("differentTexts");
    // Two prompts occur twice, entries 3 and 7 and their partners 13 and 17, so 14 entries hold 12
    // different texts.
    QTest::newRow("weight and length") << 0 << 14 << 12;
    QTest::newRow("area") << 1 << 14 << 14;
    QTest::newRow("volume") << 2 << 20 << 20;
    QTest::newRow("weight of water") << 3 << 16 << 16;
}

void TstBank::countsAndLengths()
{
    QFETCH(int, category);
    QFETCH(int, count);
    QFETCH(int, differentTexts);
    int nonEmpty = 0;
    QSet<QString> texts;
    for (int n = 1; n <= bank::entryCount; ++n) {
        if (bank::isNonEmpty(category, n)) {
            ++nonEmpty;
            texts.insert(bank::Mondai(category, n));
        }
        // The limits are reached exactly: "kg(L)>kLl" has 9 characters and "1km2=1000000m2" has
        // 14. Empty entries are checked as well.
        QVERIFY(bank::Mondai(category, n).size() <= 9);
        QVERIFY(bank::Kaitou(category, n).size() <= 14);
        // Keeps every index usable with multipliers().at(), which must not be called outside the
        // list.
        QVERIFY(bank::SeikaiLB1(category, n) >= 0 && bank::SeikaiLB1(category, n) < bank::multipliers().size());
        QVERIFY(bank::SeikaiLB2(category, n) >= 0 && bank::SeikaiLB2(category, n) < bank::multipliers().size());
    }
    QCOMPARE(nonEmpty, count);
    // A self-study test asks every non-empty entry once.
    QCOMPARE(testLength(category), nonEmpty);
    QCOMPARE(texts.size(), differentTexts);
}

void TstBank::repeatedEntriesOfWeightAndLength_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("g>mg") << 3 << 7;
    // The same repetition seen from the other half of the table: 3 + 10 and 7 + 10.
    QTest::newRow("mg>g") << 13 << 17;
}

void TstBank::repeatedEntriesOfWeightAndLength()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QCOMPARE(bank::Mondai(0, second), bank::Mondai(0, first));
    QCOMPARE(bank::Kaitou(0, second), bank::Kaitou(0, first));
    QCOMPARE(bank::SeikaiLB1(0, second), bank::SeikaiLB1(0, first));
    QCOMPARE(bank::SeikaiLB2(0, second), bank::SeikaiLB2(0, first));
    // No other entry of the category shares its text with these.
    for (int n = 1; n <= bank::entryCount; ++n)
        if (n != first && n != second)
            QVERIFY(bank::Mondai(0, n) != bank::Mondai(0, first));
}

void TstBank::pairsAreMirrored_data()
{
    QTest::addColumn<int>("category");
    for (int c = 0; c < bank::categoryCount; ++c)
        QTest::addRow("category %d", c) << c;
}

void TstBank::pairsAreMirrored()
{
    QFETCH(int, category);
    // Entry i and entry i + 10 are the two directions of one conversion, so ten rounds cover all
    // twenty entries.
    for (int i = 1; i <= 10; ++i) {
        QCOMPARE(bank::isNonEmpty(category, i + 10), bank::isNonEmpty(category, i));
        // In category 3, entry 3 "10dL=1kg(L)" has the indexes 1 and 0, and entry 13 "1kg(L)=10dL"
        // has 0 and 1.
        QCOMPARE(bank::SeikaiLB1(category, i), bank::SeikaiLB2(category, i + 10));
        QCOMPARE(bank::SeikaiLB2(category, i), bank::SeikaiLB1(category, i + 10));
        if (!bank::isNonEmpty(category, i))
            continue;
        // The units swap too (a trailing space aside), but for the "kLl" of
        // category 3, entry 11.
        const auto there = promptUnits(bank::Mondai(category, i));
        const auto back = promptUnits(bank::Mondai(category, i + 10));
        QVERIFY(there && back);
        // The exception affects just the target unit of the second half, which is why the opposite
        // comparison below has none.
        QCOMPARE(back->to.trimmed() == there->from.trimmed(), oddityOf(category, i + 10) != KLl);
        QCOMPARE(back->from.trimmed(), there->to.trimmed());
    }
}

// Each row steps just outside one limit while the other argument stays valid, so the error can
// have a single cause. Valid are categories 0 to 3 and entries 1 to 20.
void TstBank::outsideTheTableIsARangeError_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("number");
    QTest::newRow("category 4") << 4 << 1;
    QTest::newRow("category -1") << -1 << 1;
    QTest::newRow("entry 0") << 0 << 0;
    QTest::newRow("entry 21") << 2 << 21;
}

void TstBank::outsideTheTableIsARangeError()
{
    QFETCH(int, category);
    QFETCH(int, number);
    // The lambdas capture the fetched values by reference, which is sound because they run before
    // this function returns.
    const std::vector<std::pair<const char *, std::function<void()>>> lookups{
        {"prompt", [&] { bank::Mondai(category, number); }},
        {"answer", [&] { bank::Kaitou(category, number); }},
        {"left index", [&] { bank::SeikaiLB1(category, number); }},
        {"right index", [&] { bank::SeikaiLB2(category, number); }},
        {"non-empty", [&] { bank::isNonEmpty(category, number); }},
    };
    for (const auto &[what, lookup] : lookups) {
        // errorOf() gives a null string when nothing was raised; `what` names the lookup that
        // failed.
        QVERIFY2(errorOf(lookup) == errtext::range, what);
    }
}

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TstBank)
#include "tst_bank.moc"
