// A whole school day of random use in virtual time: drills and self-study
// tests with random presses, misses, time-ups, category changes, moves between
// the windows and boxes left open, with the program's invariants checked after
// every event. Seeded: set NORUMITO_SEED to replay a failure.
#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "logic/bank.h"
#include "shell/application.h"
#include "support/fakes.h"
#include "support/program.h"
#include "support/pupil.h"

#include <QProgressBar>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <deque>
#include <random>

namespace {

class Day : public StartedProgram
{
public:
    explicit Day(quint32 seed) : StartedProgram(QByteArray("Z")), m_rng(seed)
    {
        QApplication::setActiveWindow(&main());
    }

    // One event of a pupil's (or the clock's). Returns a short description.
    QString step()
    {
        if (chance(0.30)) {
            // Mostly a pupil's usual pace, now and then a long pause.
            const int ms = chance(0.85) ? uniform(0, 3000) : uniform(3000, jishu().isVisible() ? 9000 : 12000);
            fx.clock.advance(ms);
            return QStringLiteral("wait %1 ms").arg(ms);
        }
        if (main().isVisible())
            return mainStep();
        if (toroku().isVisible())
            return torokuStep();
        return jishuStep();
    }

    // Every invariant; an empty text when all hold.
    QString violation()
    {
        if (!m_broken.isEmpty())
            return m_broken;
        const int shown = int(main().isVisible()) + int(toroku().isVisible()) + int(jishu().isVisible());
        if (shown != 1)
            return QStringLiteral("%1 windows on screen").arg(shown);
        if (!fx.dialogs.errors().isEmpty())
            return QStringLiteral("error box: ") + fx.dialogs.errors().join(u'|');
        if (fx.exitStatus)
            return QStringLiteral("the program ended");
        if (completionMessages() != testClears)
            return QStringLiteral("%1 completion messages for %2 tests cleared")
                .arg(completionMessages())
                .arg(testClears);

        // Timers run only where a limit, a countdown or a pause is under way.
        const QString prompt = main().ST1->text();
        const bool drillLimitMayRun
            = main().isVisible() && !prompt.isEmpty() && prompt != "CLEAR!" && prompt != "TIME UP";
        // Reset is disabled exactly while a test is under way (ready for Next,
        // a prompt open, a memorise pause); idle and over, no timer runs.
        const bool jishuTimersMayRun = jishu().isVisible() && !jishu().BtnReset->isEnabled();
        const int allowed = (drillLimitMayRun ? 1 : 0) + (jishuTimersMayRun ? 2 : 0);
        if (fx.clock.runningTimers() > allowed)
            return QStringLiteral("%1 timers running in an idle state (drill \"%2\", test \"%3\", test visible %4)")
                .arg(fx.clock.runningTimers())
                .arg(prompt, jishu().ST1->text())
                .arg(jishu().isVisible());

        if (m_testLength > 0) {
            const int ichi = jishu().position();
            if (ichi < 0 || ichi > m_testLength + 1)
                return QStringLiteral("position %1 outside 0..%2").arg(ichi).arg(m_testLength + 1);
            QList<int> order, expected;
            for (int i = 1; i <= m_testLength; ++i)
                order << jishu().orderAt(i);
            for (int e = 1; e <= bank::entryCount; ++e)
                if (bank::isNonEmpty(m_testCategory, e))
                    expected << e;
            std::sort(order.begin(), order.end());
            if (order != expected)
                return QStringLiteral("the order is no longer a permutation of the category's entries");
            if (jishu().LblSeikai->text().toInt() != jishu().seikaiSu())
                return QStringLiteral("correct count label %1, tally %2")
                    .arg(jishu().LblSeikai->text())
                    .arg(jishu().seikaiSu());
            if (jishu().LblMachigai->text().toInt() != jishu().gotouSu())
                return QStringLiteral("wrong count label %1, tally %2")
                    .arg(jishu().LblMachigai->text())
                    .arg(jishu().gotouSu());
        }
        return {};
    }

    int drills = 0, drillClears = 0, tests = 0, testClears = 0;

private:
    bool chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    QString mainStep()
    {
        TF_Main &w = main();
        const int r = uniform(0, 99);
        // During a run the pupil mostly presses 次; otherwise mostly starts one.
        const bool running = w.BtnNext->isEnabled();
        if (running && r < 85) {
            const bool clearing = w.PB1->value() == w.PB1->maximum();
            pupil::next(w);
            drillClears += clearing && w.ST1->text() == "CLEAR!";
            return QStringLiteral("drill: 次");
        }
        if (running ? r < 89 : r < 50) {
            pupil::reset(w);
            ++drills;
            return QStringLiteral("drill: リセット");
        }
        if (running ? r < 92 : r < 65) {
            const int c = uniform(0, 3);
            pupil::chooseCategory(w, c);
            return QStringLiteral("drill: category %1").arg(c);
        }
        if (running ? r < 95 : r < 80) {
            const bool left = chance(0.5);
            const int n = uniform(1, 15);
            pupil::changeLength(w, left ? -n : n);
            return QStringLiteral("drill: length %1 steps %2").arg(n).arg(left ? "down" : "up");
        }
        pupil::selfStudy(w);
        if (jishu().isVisible())
            QApplication::setActiveWindow(&jishu());
        return QStringLiteral("drill: 自習");
    }

    QString torokuStep()
    {
        TF_Toroku &w = toroku();
        const int r = uniform(0, 99);
        if (r < 60) {
            const int n = uniform(1, 8);
            for (int i = 0; i < n; ++i)
                pupil::moveLetter(w, chance(0.7) ? 1 : -1);
            return QStringLiteral("registration: scroll");
        }
        if (r < 90) {
            pupil::registerLetter(w);
            QApplication::setActiveWindow(&jishu());
            return QStringLiteral("registration: 登録");
        }
        w.close();
        return QStringLiteral("registration: close box");
    }

    QString jishuStep()
    {
        TF_Jishu &w = jishu();
        // Some boxes stay open a while, with time passing.
        if (chance(0.15)) {
            const int ms = uniform(0, 16000);
            fx.dialogs.whileNextBoxOpen([this, ms](const Box &) { fx.clock.advance(ms); });
        }
        const int r = uniform(0, 999);
        if (r < 5) {
            pupil::close(w);
            m_testLength = 0;
            return QStringLiteral("test: 終了");
        }
        if (r < 7) {
            w.close();
            m_testLength = 0;
            return QStringLiteral("test: close request");
        }
        if (r < 12) {
            const int c = uniform(0, 3);
            pupil::chooseCategory(w, c);
            return QStringLiteral("test: category %1").arg(c);
        }
        if (w.BtnHantei->isEnabled()) {
            const int kind = uniform(0, 99);
            if (kind < 93) {
                pupil::pickAnswer(w, true);
            } else if (kind < 98) {
                pupil::clickItem(chance(0.5) ? w.LB1 : w.LB2, uniform(0, 5));
            } else {
                fx.clock.advance(7000); // let the countdown run out
                return QStringLiteral("test: time-up");
            }
            pupil::judge(w);
            return QStringLiteral("test: 判定");
        }
        if (w.BtnNext->isEnabled()) {
            const int messagesBefore = completionMessages();
            pupil::next(w);
            const QString shown = w.ST1->text();
            const bool ended = shown == "CLEAR!" || shown == "AGAIN!";
            if (m_testLength > 0)
                checkEnding(ended, shown, completionMessages() - messagesBefore);
            if (ended) {
                testClears += shown == "CLEAR!";
                m_testLength = 0;
            }
            return QStringLiteral("test: 次");
        }
        if (w.BtnReset->isEnabled()) {
            pupil::reset(w);
            ++tests;
            m_testCategory = w.RG1->itemIndex();
            m_testLength = 0;
            for (int e = 1; e <= bank::entryCount; ++e)
                m_testLength += bank::isNonEmpty(m_testCategory, e);
            m_rightAtReset = plays(QStringLiteral("MP1.wav"));
            m_missesAtReset = plays(QStringLiteral("MP2.wav"));
            return QStringLiteral("test: リセット");
        }
        // Waiting for the memorise pause, or stuck after a category change.
        if (chance(0.3)) {
            pupil::close(w);
            m_testLength = 0;
            return QStringLiteral("test: 終了 (nothing else to do)");
        }
        fx.clock.advance(uniform(1000, 11000));
        return QStringLiteral("test: wait for the pause");
    }

    int plays(const QString &file) const { return fx.audio.count(RecordingAudio::Event::Play, file); }

    // The completion messages shown so far: the message boxes made of digits only.
    int completionMessages() const
    {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{3,4}$"));
        int n = 0;
        for (const QString &m : fx.dialogs.messages())
            n += digits.match(m).hasMatch();
        return n;
    }

    // After a press of 次 in a test under way, counted by the sounds heard
    // since its リセット: the correct-answer sound for each right answer, the
    // wrong-answer sound for each miss and each countdown that ran out. The
    // test ends exactly when every prompt of the category has been answered
    // right; it ends with "CLEAR!" and one completion message exactly when
    // nothing was missed, otherwise with "AGAIN!" and no message.
    void checkEnding(bool ended, const QString &shown, int newMessages)
    {
        const int right = plays(QStringLiteral("MP1.wav")) - m_rightAtReset;
        const int misses = plays(QStringLiteral("MP2.wav")) - m_missesAtReset;
        const QString what
            = QStringLiteral("after 次 with %1 of %2 right and %3 missed: \"%4\", %5 completion messages")
                  .arg(right)
                  .arg(m_testLength)
                  .arg(misses)
                  .arg(shown)
                  .arg(newMessages);
        if (ended != (right == m_testLength))
            m_broken = what;
        else if (ended && (shown == "CLEAR!") != (misses == 0))
            m_broken = what;
        else if (newMessages != (ended && misses == 0 ? 1 : 0))
            m_broken = what;
    }

    std::mt19937 m_rng;
    int m_testLength = 0; // prompts of the test under way; 0 when none
    int m_testCategory = 0;
    int m_rightAtReset = 0; // correct-answer sounds before the test's リセット
    int m_missesAtReset = 0; // wrong-answer sounds before it
    QString m_broken; // an invariant found broken inside a step
};

} // namespace

class TstLongRun : public QObject
{
    Q_OBJECT
private slots:
    void wholeSchoolDay_data();
    void wholeSchoolDay();
};

void TstLongRun::wholeSchoolDay_data()
{
    QTest::addColumn<quint32>("seed");
    const QByteArray fromEnv = qgetenv("NORUMITO_SEED");
    if (!fromEnv.isEmpty()) {
        QTest::newRow("seed from NORUMITO_SEED") << fromEnv.toUInt();
        return;
    }
    QTest::newRow("seed 20261215") << 20261215u;
    QTest::newRow("seed 7") << 7u;
}

void TstLongRun::wholeSchoolDay()
{
    QFETCH(quint32, seed);
    Day day(seed);
    std::deque<QString> recent;
    const qint64 schoolDay = 6LL * 3600 * 1000;
    int events = 0;
    while (day.fx.clock.now() < schoolDay) {
        const QString what = day.step();
        ++events;
        recent.push_back(QStringLiteral("%1 @%2 ms: %3").arg(events).arg(day.fx.clock.now()).arg(what));
        if (recent.size() > 12)
            recent.pop_front();
        const QString broken = day.violation();
        if (!broken.isEmpty()) {
            QStringList last(recent.begin(), recent.end());
            QFAIL(qPrintable(QStringLiteral("seed %1, event %2: %3\nlast events:\n  %4")
                                 .arg(seed)
                                 .arg(events)
                                 .arg(broken, last.join(QStringLiteral("\n  ")))));
        }
    }
    qInfo("seed %u: %d events, %d drills (%d cleared), %d tests (%d cleared)", seed, events, day.drills,
          day.drillClears, day.tests, day.testClears);
    // The day really exercised both ways of practising.
    QVERIFY(day.drills >= 100);
    QVERIFY(day.tests >= 100);
    QVERIFY(day.drillClears > 0);
    QVERIFY(day.testClears > 0);
}

QTEST_MAIN(TstLongRun)
#include "tst_longrun.moc"
