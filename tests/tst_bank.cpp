#include "logic/bank.h"
#include "platform/error.h"
#include "support/raised.h"

#include <QtTest>

#include <functional>

// The question bank read through its lookups, checked against the printed
// tables of the drill sheets.
class TstBank : public QObject
{
    Q_OBJECT
private slots:
    void nonEmptyEntries_data();
    void nonEmptyEntries();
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

void entry(int category, int number, const char *prompt, const char *answer, int left, int right)
{
    QTest::addRow("category %d entry %d", category, number)
        << category << number << QByteArray(prompt) << QByteArray(answer) << left << right;
}

} // namespace

void TstBank::nonEmptyEntries_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("prompt");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    entry(0, 1, "t>kg", "1t=1000kg", 0, 3);
    entry(0, 2, "kg>g ", "1kg=1000g ", 0, 3);
    entry(0, 3, "g>mg", "1g=1000mg", 0, 3);
    entry(0, 4, "km>m ", "1km=1000m ", 0, 3);
    entry(0, 5, "m>cm", "1m=100cm", 0, 2);
    entry(0, 6, "cm>mm", "1cm=10mm", 0, 1);
    entry(0, 7, "g>mg", "1g=1000mg", 0, 3);
    entry(0, 11, "kg>t", "1000kg=1t", 3, 0);
    entry(0, 12, "g>kg", "1000g=1kg", 3, 0);
    entry(0, 13, "mg>g", "1000mg=1g", 3, 0);
    entry(0, 14, "m>km", "1000m=1km", 3, 0);
    entry(0, 15, "cm>m", "100cm=1m", 2, 0);
    entry(0, 16, "mm>cm", "10mm=1cm", 1, 0);
    entry(0, 17, "mg>g", "1000mg=1g", 3, 0);
    entry(1, 1, "km2>ha", "1km2=100ha", 0, 2);
    entry(1, 2, "ha>a", "1ha=100a", 0, 2);
    entry(1, 3, "a>m2", "1a=100m2", 0, 2);
    entry(1, 4, "m2>cm2", "1m2=10000cm2", 0, 4);
    entry(1, 5, "km2>a", "1km2=10000a", 0, 4);
    entry(1, 6, "ha>m2", "1ha=10000m2", 0, 4);
    entry(1, 7, "km2>m2", "1km2=1000000m2", 0, 5);
    entry(1, 11, "ha>km2", "100ha=1km2", 2, 0);
    entry(1, 12, "a>ha", "100a=1ha", 2, 0);
    entry(1, 13, "m2>a", "100m2=1a", 2, 0);
    entry(1, 14, "cm2>m2", "10000cm2=1m2", 4, 0);
    entry(1, 15, "a>km2", "10000a=1km2", 4, 0);
    entry(1, 16, "m2>ha", "10000m2=1ha", 4, 0);
    entry(1, 17, "m2>km2", "1000000m2=1km2", 5, 0);
    entry(2, 1, "kL>L", "1kL=1000L", 0, 3);
    entry(2, 2, "L>dL", "1L=10dL", 0, 1);
    entry(2, 3, "L>mL", "1L=1000mL", 0, 3);
    entry(2, 4, "dL>mL", "1dL=100mL", 0, 2);
    entry(2, 5, "m3>cm3", "1m3=1000000cm3", 0, 5);
    entry(2, 6, "m3>L", "1m3=1000L", 0, 3);
    entry(2, 7, "L>cm3", "1L=1000cm3", 0, 3);
    entry(2, 8, "dL>cm3", "1dL=100cm3", 0, 2);
    entry(2, 9, "kL>m3", "1kL=1m3", 0, 0);
    entry(2, 10, "mL>cm3", "1mL=1cm3", 0, 0);
    entry(2, 11, "L>kL", "1000L=1kL", 3, 0);
    entry(2, 12, "dL>L", "10dL=1L", 1, 0);
    entry(2, 13, "mL>L", "1000ml=1L", 3, 0);
    entry(2, 14, "mL>dL", "100mL=1dL", 2, 0);
    entry(2, 15, "cm3>m3", "1000000cm3=1m3", 5, 0);
    entry(2, 16, "L>m3", "1000L=1m3", 3, 0);
    entry(2, 17, "cm3>L", "1000cm3=1L", 3, 0);
    entry(2, 18, "cm3>dL", "100cm3=1dL", 2, 0);
    entry(2, 19, "m3> kL", "1m3= 1kL", 0, 0);
    entry(2, 20, "cm3> mL", "1cm3= 1mL", 0, 0);
    entry(3, 1, "kL>kg(L)", "1kL=1000kg(L)", 0, 3);
    entry(3, 2, "L>g(mL)", "1L=1000g(mL)", 0, 3);
    entry(3, 3, "dL>kg(L)", "10dL=1kg(L)", 1, 0);
    entry(3, 4, "dL>g(mL)", "1dL=100g(mL)", 0, 2);
    entry(3, 5, "mL>kg(L)", "1000mL=1kg(L)", 3, 0);
    entry(3, 6, "m3>kg(L)", "1m3=1000kg(L)", 0, 3);
    entry(3, 7, "cm3>kg(L)", "1000cm3=1kg(L)", 3, 0);
    entry(3, 8, "L>t(kL)", "1000L=1t(kL)", 3, 0);
    entry(3, 11, "kg(L)>kLl", "1000kg(L)=1kL", 3, 0);
    entry(3, 12, "g(mL)>L", "1000g(mL)=1L", 3, 0);
    entry(3, 13, "kg(L)>dL", "1kg(L)=10dL", 0, 1);
    entry(3, 14, "g(mL)>dL", "100g(mL)=1dL", 2, 0);
    entry(3, 15, "kg(L)>mL", "1kg(L)=1000mL", 0, 3);
    entry(3, 16, "kg(L)>m3", "1000kg(L)=1m3", 3, 0);
    entry(3, 17, "kg(L)>cm3", "1kg(L)=1000cm3", 0, 3);
    entry(3, 18, "t(kL)>L", "1t(kL)=1000L", 0, 3);
}

// Compared as bytes, so a lost trailing space or a changed letter case shows.
void TstBank::nonEmptyEntries()
{
    QFETCH(int, category);
    QFETCH(int, number);
    QFETCH(QByteArray, prompt);
    QFETCH(QByteArray, answer);
    QFETCH(int, left);
    QFETCH(int, right);
    QCOMPARE(bank::Mondai(category, number).toLatin1(), prompt);
    QCOMPARE(bank::Kaitou(category, number).toLatin1(), answer);
    QCOMPARE(bank::SeikaiLB1(category, number), left);
    QCOMPARE(bank::SeikaiLB2(category, number), right);
    QVERIFY(bank::isNonEmpty(category, number));
    // The indexes pick the very numbers the answer shows on either side of "=".
    static const QRegularExpression sides(QStringLiteral("^(\\d+)\\D.*= ?(\\d+)\\D"));
    const QRegularExpressionMatch m = sides.match(bank::Kaitou(category, number));
    QVERIFY(m.hasMatch());
    QCOMPARE(m.captured(1), bank::multipliers().at(left));
    QCOMPARE(m.captured(2), bank::multipliers().at(right));
}

void TstBank::emptyEntries_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("weight and length") << 0 << QList<int>{8, 9, 10, 18, 19, 20};
    QTest::newRow("area") << 1 << QList<int>{8, 9, 10, 18, 19, 20};
    QTest::newRow("volume") << 2 << QList<int>{};
    QTest::newRow("weight of water") << 3 << QList<int>{9, 10, 19, 20};
}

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
        QVERIFY(bank::Mondai(category, n).size() <= 9);
        QVERIFY(bank::Kaitou(category, n).size() <= 14);
        QVERIFY(bank::SeikaiLB1(category, n) >= 0 && bank::SeikaiLB1(category, n) < bank::multipliers().size());
        QVERIFY(bank::SeikaiLB2(category, n) >= 0 && bank::SeikaiLB2(category, n) < bank::multipliers().size());
    }
    QCOMPARE(nonEmpty, count);
    QCOMPARE(texts.size(), differentTexts);
}

void TstBank::repeatedEntriesOfWeightAndLength_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("g>mg") << 3 << 7;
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
    for (int i = 1; i <= 10; ++i) {
        QCOMPARE(bank::isNonEmpty(category, i + 10), bank::isNonEmpty(category, i));
        QCOMPARE(bank::SeikaiLB1(category, i), bank::SeikaiLB2(category, i + 10));
        QCOMPARE(bank::SeikaiLB2(category, i), bank::SeikaiLB1(category, i + 10));
    }
}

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
    const std::vector<std::pair<const char *, std::function<void()>>> lookups{
        {"prompt", [&] { bank::Mondai(category, number); }},
        {"answer", [&] { bank::Kaitou(category, number); }},
        {"left index", [&] { bank::SeikaiLB1(category, number); }},
        {"right index", [&] { bank::SeikaiLB2(category, number); }},
        {"non-empty", [&] { bank::isNonEmpty(category, number); }},
    };
    for (const auto &[what, lookup] : lookups) {
        QVERIFY2(errorOf(lookup) == errtext::range, what);
    }
}

QTEST_GUILESS_MAIN(TstBank)
#include "tst_bank.moc"
