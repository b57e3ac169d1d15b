#include "platform/controls.h"
#include "platform/checked.h"
#include "platform/start/console.h"
#include "platform/guard.h"
#include "platform/real_services.h"
#include "platform/tickrecord.h"
#include "platform/timer.h"
#include "support/fakes.h"
#include "support/raised.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryFile>
#include <QtTest>

#include <stdexcept>

#if !defined(Q_OS_WIN)
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

class TstPlatform : public QObject
{
    Q_OBJECT
private slots:
    void errorBox_data();
    void errorBox();
    void timerPeriods();
    void timerSamePeriodChangesNothing();
    void ticksInsideOpenBox();
    void realTimerKeepsNominalTimes();
    void realTimerStoppedInsideItsHandler();
    void realTimerRestartCountsFromRestart();
    void realTimerLongestWait_data();
    void realTimerLongestWait();
    void tickRecordLatenessFromEachStart();
    void focusRule_data();
    void focusRule();
    void checkedArithmetic();
    void int8Range_data();
    void int8Range();
    void listTextWiderThanItsRowIsNarrowedNotCut_data();
    void listTextWiderThanItsRowIsNarrowedNotCut();
    void layoutFontStandIn_data();
    void layoutFontStandIn();
    void layoutFontIsTheOneDrawn_data();
    void layoutFontIsTheOneDrawn();
    void closedStandardDescriptors_data();
    void closedStandardDescriptors();
};

void TstPlatform::errorBox_data()
{
    // What a handler throws: an AppError with `text`, another exception with
    // `text` as its message, or something that is no exception at all.
    QTest::addColumn<QString>("thrown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("katakana ends above the full stop")
        << "error" << QStringLiteral("ﾌｧｲﾙが見つかりません") << QStringLiteral("ﾌｧｲﾙが見つかりません.");
    QTest::newRow("closing bracket is below it")
        << "error" << QStringLiteral("I/O ｴﾗｰ (32)") << QStringLiteral("I/O ｴﾗｰ (32)");
    QTest::newRow("full stop itself") << "error" << QStringLiteral("done.") << QStringLiteral("done.");
    QTest::newRow("digit is above it") << "error" << QStringLiteral("error 5") << QStringLiteral("error 5.");
    QTest::newRow("empty") << "error" << QString() << QString();
    QTest::newRow("minus is below it") << "error" << QStringLiteral("a-") << QStringLiteral("a-");
    QTest::newRow("any other exception") << "exception" << QStringLiteral("bad allocation")
                                         << QStringLiteral("bad allocation.");
    QTest::newRow("unknown failure") << "other" << QString() << QStringLiteral("不明なエラー.");
}

// A handler that fails is abandoned there, and the error box shows its text.
void TstPlatform::errorBox()
{
    QFETCH(QString, thrown);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    TestServices fx;
    bool finished = false;
    runGuarded(fx.services(), [&] {
        if (thrown == "error")
            raiseError(text);
        else if (thrown == "exception")
            throw std::runtime_error(text.toStdString());
        else
            throw 42;
        finished = true;
    });
    QVERIFY(!finished);
    QCOMPARE(fx.dialogs.errors(), QStringList{shown});
    QCOMPARE(fx.dialogs.boxes.front().caption, QStringLiteral("ノルミト変換"));
    // A handler that does not fail shows nothing.
    runGuarded(fx.services(), [&] { finished = true; });
    QVERIFY(finished);
    QCOMPARE(fx.dialogs.boxes.size(), std::size_t(1));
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

namespace {

// The program's timer on the real clock, with the time of each tick in
// nanoseconds after the test's own start mark. The one place where the tests
// wait on the wall clock: the periods are short and the bound on lateness is
// loose, since the machine may be busy; a tick never comes early.
struct RealTimer
{
    explicit RealTimer(std::function<void(RealTimer &)> onTick = {},
                       std::unique_ptr<Clock> realClock = makePreciseClock())
        : clock(std::move(realClock)),
          whenTicked(std::move(onTick))
    {}

    // Runs the event loop until `count` ticks have come or `ms` have passed
    // since the start mark.
    void runUntil(int count, qint64 ms)
    {
        QEventLoop loop;
        wanted = count;
        stopLoop = [&loop] { loop.quit(); };
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(static_cast<int>(std::max<qint64>(0, ms - sinceStart.elapsed())));
        if (ticks.size() < wanted)
            loop.exec();
        stopLoop = nullptr;
    }

    // Milliseconds, as a fraction, from the start mark to tick n (1-based).
    double tickMs(int n) const { return ticks.at(n - 1) / 1e6; }

    TestServices fx;
    std::unique_ptr<Clock> clock;
    // The fake boxes (for the guard) with the real clock.
    Services services = [this] {
        Services s = fx.services();
        s.clock = clock.get();
        return s;
    }();
    std::function<void(RealTimer &)> whenTicked;
    QElapsedTimer sinceStart;
    QList<qint64> ticks;
    int wanted = 0;
    std::function<void()> stopLoop;
    Timer timer{services, [this] {
                    ticks << sinceStart.nsecsElapsed();
                    if (whenTicked)
                        whenTicked(*this);
                    if (ticks.size() >= wanted && stopLoop)
                        stopLoop();
                }};
};

// How late a tick may come on a busy machine. It is a loose bound on purpose;
// every check that a fault must fail is placed beyond it.
constexpr double lateMs = 120;

// Keeps the event loop busy, as a slow handler of another window would.
void holdEventLoop(qint64 ms)
{
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < ms) {}
}

} // namespace

// Ticks come at whole periods after the start, never early, and a tick that
// was delivered late does not push the later ones back.
void TstPlatform::realTimerKeepsNominalTimes()
{
    RealTimer t;
    constexpr int period = 80;
    // The event loop is busy from 70 to 220 ms: ticks 1 and 2 both come at
    // about 220 ms, and the later ones keep to their nominal times. Counted
    // from the late delivery instead, tick 3 would come at 380 ms or later.
    QTimer::singleShot(70, Qt::PreciseTimer, [] { holdEventLoop(150); });
    t.sinceStart.start();
    t.timer.setInterval(period);
    t.runUntil(4, 4 * period + 500);
    t.timer.setInterval(0);
    QCOMPARE(t.ticks.size(), 4);
    for (int n = 1; n <= 4; ++n)
        QVERIFY2(t.tickMs(n) >= n * period,
                 qPrintable(QStringLiteral("tick %1 came at %2 ms").arg(n).arg(t.tickMs(n))));
    for (int n = 3; n <= 4; ++n)
        QVERIFY2(t.tickMs(n) <= n * period + lateMs,
                 qPrintable(QStringLiteral("tick %1 came at %2 ms").arg(n).arg(t.tickMs(n))));
}

// A handler that stops its own timer is its last tick.
void TstPlatform::realTimerStoppedInsideItsHandler()
{
    constexpr int period = 50;
    RealTimer t([](RealTimer &self) { self.timer.setInterval(0); });
    t.sinceStart.start();
    t.timer.setInterval(period);
    t.runUntil(2, 3 * period);
    QCOMPARE(t.ticks.size(), 1);
    QVERIFY(t.tickMs(1) >= period);
    QCOMPARE(t.timer.interval(), 0);
}

// Stopping and starting again counts a full period from the restart.
void TstPlatform::realTimerRestartCountsFromRestart()
{
    constexpr int period = 80;
    RealTimer t;
    qint64 restartedAt = 0;
    QTimer::singleShot(30, Qt::PreciseTimer, [&] {
        restartedAt = t.sinceStart.nsecsElapsed();
        t.timer.setInterval(0);
        t.timer.setInterval(period);
    });
    t.sinceStart.start();
    t.timer.setInterval(period);
    t.runUntil(1, 30 + period + 500);
    t.timer.setInterval(0);
    QCOMPARE(t.ticks.size(), 1);
    QVERIFY(restartedAt > 0);
    const double sinceRestart = (t.ticks.front() - restartedAt) / 1e6;
    QVERIFY2(sinceRestart >= period && sinceRestart <= period + lateMs,
             qPrintable(QStringLiteral("the tick came %1 ms after the restart").arg(sinceRestart)));
}

void TstPlatform::realTimerLongestWait_data()
{
    QTest::addColumn<int>("longestWait");
    QTest::addColumn<int>("fewestWakeUps");
    QTest::addColumn<int>("mostWakeUps");
    constexpr int period = 300;
    // The desktop's: one long wait that ends a little early, then the last
    // short stretch (and a third if the first ended earlier still).
    QTest::newRow("any length") << 0 << 2 << 3;
    // The browser's way, in short steps: the 280 ms before the last stretch
    // are seven waits of at most 40 ms, six when the steps come late.
    QTest::newRow("at most 40 ms") << 40 << 6 << period / 10;
}

// With a longest wait, a long period is waited out in steps no longer than
// that, and its tick still comes on its nominal time, never early. Counted
// are the precise timers' events delivered until the first tick: one per
// wait armed.
void TstPlatform::realTimerLongestWait()
{
    QFETCH(int, longestWait);
    QFETCH(int, fewestWakeUps);
    QFETCH(int, mostWakeUps);
    constexpr int period = 300;
    struct TimerEvents : QObject
    {
        int count = 0;
        bool eventFilter(QObject *receiver, QEvent *event) override
        {
            const auto *timer = qobject_cast<QTimer *>(receiver);
            if (event->type() == QEvent::Timer && timer && timer->timerType() == Qt::PreciseTimer)
                ++count;
            return false;
        }
    } wakeUps;
    RealTimer t([](RealTimer &self) { self.timer.setInterval(0); },
                makePreciseClock(std::chrono::milliseconds(longestWait)));
    qApp->installEventFilter(&wakeUps);
    t.sinceStart.start();
    t.timer.setInterval(period);
    t.runUntil(1, period + 500);
    qApp->removeEventFilter(&wakeUps);
    QCOMPARE(t.ticks.size(), 1);
    QVERIFY2(t.tickMs(1) >= period && t.tickMs(1) <= period + lateMs,
             qPrintable(QStringLiteral("the tick came at %1 ms").arg(t.tickMs(1))));
    QVERIFY2(wakeUps.count >= fewestWakeUps && wakeUps.count <= mostWakeUps,
             qPrintable(QStringLiteral("%1 wake-ups").arg(wakeUps.count)));
}

void TstPlatform::focusRule_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("error");
    const QString refused = QStringLiteral("使用不可または非表示のウィンドウにフォーカスを設定できません");
    QTest::newRow("usable control") << "usable" << QString();
    QTest::newRow("disabled control") << "disabled" << refused;
    QTest::newRow("inside a disabled panel") << "panel disabled" << refused;
    QTest::newRow("hidden control") << "hidden" << refused;
    QTest::newRow("inside a hidden panel") << "panel hidden" << refused;
    // A message box is open: the control gets the focus when its window is back.
    QTest::newRow("window not active") << "inactive" << QString();
}

void TstPlatform::focusRule()
{
    QFETCH(QString, state);
    QFETCH(QString, error);
    QWidget window;
    auto *other = new QPushButton(QStringLiteral("other"), &window);
    auto *panel = new QWidget(&window);
    panel->setGeometry(0, 40, 200, 40);
    auto *target = new QPushButton(QStringLiteral("target"), panel);
    window.resize(200, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QCOMPARE(window.focusWidget(), other);

    QWidget box;
    if (state == "disabled")
        target->setEnabled(false);
    else if (state == "panel disabled")
        panel->setEnabled(false);
    else if (state == "hidden")
        target->hide();
    else if (state == "panel hidden")
        panel->hide();
    else if (state == "inactive") {
        box.resize(100, 50);
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QVERIFY(!window.isActiveWindow());
    }

    QCOMPARE(errorOf([&] { focusControl(target); }), error);
    if (!error.isEmpty()) {
        QCOMPARE(window.focusWidget(), other);
        return;
    }
    if (state == "inactive") {
        box.hide();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QCOMPARE(window.focusWidget(), target);
    QVERIFY(target->hasFocus());
}

void TstPlatform::checkedArithmetic()
{
    QCOMPARE(checkedAdd<qint32>(2, 3), 5);
    QCOMPARE(errorOf([] { checkedAdd<qint32>(std::numeric_limits<qint32>::max(), 1); }),
             QStringLiteral("整数のｵｰﾊﾞｰﾌﾛｰ"));
    QCOMPARE(checkedDiv(7, 2), 3);
    QCOMPARE(errorOf([] { checkedDiv(1, 0); }), QStringLiteral("0 による除算"));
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

// A multiplier list drawn in a font wider than the one it is measured for
// (Windows' simulated bold, a machine without the layout's fonts): every item
// is still read whole, its last digit inside the list rather than cut at its
// edge. Rows that fit are drawn as they are.
void TstPlatform::listTextWiderThanItsRowIsNarrowedNotCut_data()
{
    QTest::addColumn<int>("pixels");
    QTest::newRow("the list's own size") << 23;
    QTest::newRow("a third wider") << 31;
    QTest::newRow("half as wide again") << 35;
}

void TstPlatform::listTextWiderThanItsRowIsNarrowedNotCut()
{
    QFETCH(int, pixels);
    ListBox list(QStringList{QStringLiteral("1"), QStringLiteral("1000000")}, nullptr);
    list.setFont(makeFont(fontname::msPGothic, pixels, true));
    place(&list, 0, 0, 105, 145);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QImage shot = list.viewport()->grab().toImage();
    const QRect row = list.visualItemRect(list.item(1));
    // The columns of the row that hold ink (any dark pixel).
    int first = -1;
    int last = -1;
    for (int x = 0; x < shot.width(); ++x) {
        for (int y = row.top(); y <= row.bottom() && y < shot.height(); ++y) {
            if (qGray(shot.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    QVERIFY2(first >= 0, "the row shows no text");
    // Inside the list with a blank column to spare, and across most of it:
    // seven digits, none of them cut off or dropped.
    QVERIFY2(last < shot.width() - 1, qPrintable(QStringLiteral("ink up to %1 of %2").arg(last).arg(shot.width())));
    QVERIFY2(last - first > shot.width() / 2, qPrintable(QStringLiteral("ink from %1 to %2").arg(first).arg(last)));
}

void TstPlatform::layoutFontStandIn_data()
{
    QTest::addColumn<QString>("layoutName");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("drawn");
    const QString pGothic = fontname::msPGothic;
    const QString gothic = fontname::msGothic;
    const QString times = fontname::timesNewRoman;
    const QStringList linux{QStringLiteral("DejaVu Sans"), QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic"),
                            QStringLiteral("Liberation Serif")};
    QTest::newRow("installed under the layout's name")
        << pGothic << QStringList{pGothic, QStringLiteral("IPAPGothic")} << pGothic;
    QTest::newRow("installed under its English name")
        << pGothic << QStringList{QStringLiteral("IPAPGothic"), QStringLiteral("MS PGothic")}
        << QStringLiteral("MS PGothic");
    QTest::newRow("proportional gothic, IPA") << pGothic << linux << QStringLiteral("IPAPGothic");
    QTest::newRow("fixed gothic, IPA") << gothic << linux << QStringLiteral("IPAGothic");
    QTest::newRow("serif, Liberation") << times << linux << QStringLiteral("Liberation Serif");
    QTest::newRow("gothic, VL only") << gothic << QStringList{QStringLiteral("VL PGothic"), QStringLiteral("VL Gothic")}
                                     << QStringLiteral("VL Gothic");
    QTest::newRow("serif, second stand-in") << times << QStringList{QStringLiteral("Tinos")} << QStringLiteral("Tinos");
    QTest::newRow("names match whatever their case")
        << times << QStringList{QStringLiteral("times new roman")} << times;
    QTest::newRow("nothing suitable installed") << pGothic << QStringList{QStringLiteral("DejaVu Sans")} << pGothic;
    QTest::newRow("a name with no stand-ins") << QStringLiteral("Arial") << linux << QStringLiteral("Arial");
}

void TstPlatform::layoutFontStandIn()
{
    QFETCH(QString, layoutName);
    QFETCH(QStringList, installed);
    QFETCH(QString, drawn);
    QCOMPARE(chooseFamily(layoutName, installed), drawn);
}

void TstPlatform::layoutFontIsTheOneDrawn_data()
{
    QTest::addColumn<QString>("layoutName");
    QTest::newRow("proportional gothic") << fontname::msPGothic;
    QTest::newRow("fixed gothic") << fontname::msGothic;
    QTest::newRow("serif") << fontname::timesNewRoman;
}

// The family a control asks for is the family its text is drawn in, on this
// machine's fonts, so no search for a fallback font is needed.
void TstPlatform::layoutFontIsTheOneDrawn()
{
    QFETCH(QString, layoutName);
    const QFont font = makeFont(layoutName, 16, true);
    QVERIFY2(QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive),
             qPrintable(QStringLiteral("%1 is drawn in %2, which is not installed").arg(layoutName, font.family())));
    QCOMPARE(QFontInfo(font).family().toCaseFolded(), font.family().toCaseFolded());
}

void TstPlatform::closedStandardDescriptors_data()
{
    QTest::addColumn<QList<int>>("closed");
    QTest::newRow("all three") << QList<int>{0, 1, 2};
    QTest::newRow("standard output only") << QList<int>{1};
    QTest::newRow("standard input and error") << QList<int>{0, 2};
}

// A program started with standard input, output or error closed (">&-")
// gets /dev/null on each closed one, read-only for input and write-only for
// the others, so that the next file it or Qt opens takes a number above 2;
// a descriptor that is open stays what it was.
void TstPlatform::closedStandardDescriptors()
{
#if defined(Q_OS_WIN)
    QSKIP("Windows has standard handles, not descriptors 0 to 2");
#else
    QFETCH(QList<int>, closed);
    struct stat null = {};
    QVERIFY(::stat("/dev/null", &null) == 0);
    QTemporaryFile before;
    QVERIFY(before.open());

    // The test's own 0, 1 and 2 are kept aside and put back before any check.
    std::fflush(stdout);
    std::fflush(stderr);
    int saved[3];
    for (int fd = 0; fd < 3; ++fd)
        saved[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    // An open one is a known file, told apart from /dev/null.
    for (int fd = 0; fd < 3; ++fd)
        ::dup2(int(before.handle()), fd);
    for (int fd : closed)
        ::close(fd);
    ensureStandardDescriptors();
    struct stat after[3] = {};
    int opened[3];
    int mode[3];
    for (int fd = 0; fd < 3; ++fd) {
        opened[fd] = ::fstat(fd, &after[fd]) == 0;
        mode[fd] = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    }
    const int next = ::open("/dev/null", O_RDONLY);
    if (next >= 0)
        ::close(next);
    for (int fd = 0; fd < 3; ++fd) {
        ::dup2(saved[fd], fd);
        ::close(saved[fd]);
    }

    struct stat file = {};
    QVERIFY(::fstat(int(before.handle()), &file) == 0);
    for (int fd = 0; fd < 3; ++fd) {
        QVERIFY2(opened[fd], qPrintable(QString::number(fd)));
        if (closed.contains(fd)) {
            QVERIFY(S_ISCHR(after[fd].st_mode));
            QCOMPARE(after[fd].st_rdev, null.st_rdev);
            QCOMPARE(mode[fd], fd == 0 ? O_RDONLY : O_WRONLY);
        } else {
            QCOMPARE(after[fd].st_dev, file.st_dev);
            QCOMPARE(after[fd].st_ino, file.st_ino);
        }
    }
    QVERIFY(next > 2);
#endif
}

// The recorded lateness of each tick is measured from the timer's own latest
// start, counts ticks afresh after a restart, and only the last ones are kept.
void TstPlatform::tickRecordLatenessFromEachStart()
{
    VirtualClock inner;
    qint64 deliveryDelayMs = 0; // how long after its due time a tick is seen
    const auto epoch = std::chrono::steady_clock::time_point{};
    TickRecordingClock clock(inner, 3,
                             [&] { return epoch + std::chrono::milliseconds(inner.now() + deliveryDelayMs); });
    int handled = 0;
    auto timer = clock.createTimer([&] { ++handled; });

    timer->start(1000);
    deliveryDelayMs = 3;
    inner.advanceTo(2000);
    QCOMPARE(handled, 2);
    QCOMPARE(clock.ticks().size(), std::size_t(2));
    QCOMPARE(clock.ticks().at(0).index, 1);
    QCOMPARE(clock.ticks().at(0).latenessMs, 3.0);
    QCOMPARE(clock.ticks().at(1).index, 2);
    QCOMPARE(clock.ticks().at(1).latenessMs, 3.0);
    QCOMPARE(clock.ticks().at(1).atMs, 2003.0);

    // A restart half-way through a period: the next tick is the first of the
    // new period, due from the restart, not from the old start.
    deliveryDelayMs = 0;
    inner.advanceTo(2500);
    timer->start(10000);
    inner.advanceTo(12500);
    QCOMPARE(clock.ticks().size(), std::size_t(3));
    QCOMPARE(clock.ticks().back().period, 10000);
    QCOMPARE(clock.ticks().back().index, 1);
    QCOMPARE(clock.ticks().back().latenessMs, 0.0);

    // A stopped timer records nothing; the oldest record goes past the limit.
    timer->start(1000);
    inner.advanceTo(13500);
    timer->stop();
    inner.advanceTo(20000);
    QCOMPARE(handled, 4);
    QCOMPARE(clock.ticks().size(), std::size_t(3));
    QCOMPARE(clock.ticks().front().index, 2);
    QCOMPARE(clock.ticks().back().period, 1000);
}

QTEST_MAIN(TstPlatform)
#include "tst_platform.moc"
