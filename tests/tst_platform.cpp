#include "platform/error.h"
#include "platform/timer.h"
#include "support/fakes.h"
#include "support/raised.h"

#include <QtTest>

class TstPlatform : public QObject
{
    Q_OBJECT
private slots:
    void errorBoxText_data();
    void errorBoxText();
    void timerPeriods();
    void timerSamePeriodChangesNothing();
    void ticksInsideOpenBox();
    void checkedArithmetic();
    void int8Range_data();
    void int8Range();
};

void TstPlatform::errorBoxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("katakana ends above the full stop") << QStringLiteral("ﾌｧｲﾙが見つかりません") << QStringLiteral("ﾌｧｲﾙが見つかりません.");
    QTest::newRow("closing bracket is below it") << QStringLiteral("I/O ｴﾗｰ (32)") << QStringLiteral("I/O ｴﾗｰ (32)");
    QTest::newRow("full stop itself") << QStringLiteral("done.") << QStringLiteral("done.");
    QTest::newRow("digit is above it") << QStringLiteral("error 5") << QStringLiteral("error 5.");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("minus is below it") << QStringLiteral("a-") << QStringLiteral("a-");
}

void TstPlatform::errorBoxText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(::errorBoxText(text), shown);
}

void TstPlatform::timerPeriods()
{
    TestServices fx;
    int ticks = 0;
    Timer t(fx.services(), [&] { ++ticks; });
    t.setInterval(1000);
    fx.clock.advance(999);
    QCOMPARE(ticks, 0);
    fx.clock.advance(1);
    QCOMPARE(ticks, 1);
    fx.clock.advance(3000);
    QCOMPARE(ticks, 4);
    t.setInterval(0);
    fx.clock.advance(5000);
    QCOMPARE(ticks, 4);
    QCOMPARE(fx.clock.runningTimers(), 0);
}

void TstPlatform::timerSamePeriodChangesNothing()
{
    TestServices fx;
    int ticks = 0;
    Timer t(fx.services(), [&] { ++ticks; });
    t.setInterval(10000);
    fx.clock.advance(6000);
    t.setInterval(10000); // the same period: no restart
    fx.clock.advance(4000);
    QCOMPARE(ticks, 1);
    // 0 then the period restarts it from now.
    fx.clock.advance(6000);
    t.setInterval(0);
    t.setInterval(10000);
    fx.clock.advance(9999);
    QCOMPARE(ticks, 1);
    fx.clock.advance(1);
    QCOMPARE(ticks, 2);
}

void TstPlatform::ticksInsideOpenBox()
{
    TestServices fx;
    QList<qint64> at;
    Timer t(fx.services(), [&] { at << fx.clock.now(); });
    t.setInterval(1000);
    fx.dialogs.whileNextBoxOpen([&](const Box &) { fx.clock.advance(2500); });
    fx.services().dialogs->message(QStringLiteral("x"));
    QCOMPARE(at, (QList<qint64>{1000, 2000}));
    QCOMPARE(fx.dialogs.messages(), QStringList{QStringLiteral("x")});
}

void TstPlatform::checkedArithmetic()
{
    QCOMPARE(checkedAdd<qint32>(2, 3), 5);
    QCOMPARE(errorOf([] { checkedAdd<qint32>(std::numeric_limits<qint32>::max(), 1); }), QStringLiteral("整数のｵｰﾊﾞｰﾌﾛｰ"));
    RangedArray<qint32, 0, 1000> a;
    a[1000] = 7;
    QCOMPARE(a[1000], 7);
    QCOMPARE(errorOf([&] { a[1001] = 1; }), QStringLiteral("範囲ﾁｪｯｸｴﾗｰ"));
}

void TstPlatform::int8Range_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("fits");
    QTest::newRow("lowest") << -128 << true;
    QTest::newRow("highest") << 127 << true;
    QTest::newRow("one above") << 128 << false;
    QTest::newRow("one below") << -129 << false;
}

void TstPlatform::int8Range()
{
    QFETCH(int, value);
    QFETCH(bool, fits);
    Int8 v;
    QCOMPARE(errorOf([&] { v = value; }), fits ? QString() : errtext::range);
    QCOMPARE(v.value(), fits ? value : 0);
}

QTEST_GUILESS_MAIN(TstPlatform)
#include "tst_platform.moc"
