// What the windows tell a screen reader (the recording announcer): which
// text, when and in which order, for a pupil who listens instead of looks.
// Each text is the one on screen at that moment; what the focus already says
// (a button's name, a scroll bar's number) is not announced again.

#include "logic/bank.h"
#include "logic/checknumber.h"
#include "tst_jishu_fixture.h"
#include "windows/U_Toroku.h"

#include <QScrollBar>

namespace {

using Politeness = Announcer::Politeness;

// One announcement as the tests write it: "text (polite) @4000", so that a
// failure shows the whole list side by side.
QString said(const QString &text, Politeness politeness, qint64 at)
{
    return QStringLiteral("%1 (%2) @%3")
        .arg(text, politeness == Politeness::Polite ? QStringLiteral("polite") : QStringLiteral("assertive"))
        .arg(at);
}

// The program over the fake services, with a reading of what was announced
// since the last reading.
struct Listener : StartedProgram
{
    explicit Listener(const QByteArray &data) : StartedProgram(data) {}

    QStringList newlySaid()
    {
        QStringList list;
        for (; m_read < fx.announcer.events.size(); ++m_read) {
            const RecordingAnnouncer::Event &e = fx.announcer.events[m_read];
            list << said(e.text, e.politeness, e.at);
        }
        return list;
    }
    QString now(const QString &text, Politeness politeness) const { return said(text, politeness, fx.clock.now()); }

    // The self-study window on screen, as 自習 leaves it with a letter registered.
    TF_Jishu &showJishu()
    {
        main().hideForm();
        jishu().showForm();
        QApplication::setActiveWindow(&jishu());
        return jishu();
    }
    // The answer of the prompt open in the self-study window.
    QString jishuAnswer() const { return bank::Kaitou(jishu().RG1->itemIndex(), jishu().orderAt(jishu().position())); }

private:
    std::size_t m_read = 0;
};

// A scenario drives the program from its start and checks, step by step, what
// was announced at each step (QCOMPARE ends the scenario at the first miss).
using Scenario = std::function<void(Listener &)>;

} // namespace

Q_DECLARE_METATYPE(Scenario)

class TstAnnouncements : public QObject
{
    Q_OBJECT
private slots:
    void announcements_data();
    void announcements();
    void countdownLeavesThePromptAlone();
};

void TstAnnouncements::announcements_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Scenario>("scenario");

    // ---- The drill (main window) ----

    QTest::newRow("drill: the prompt at each 次, nothing at リセット") << QByteArray("Z") << Scenario([](Listener &p) {
        pupil::reset(p.main());
        QCOMPARE(p.newlySaid(), QStringList());
        for (int press = 0; press < 3; ++press) {
            p.fx.clock.advance(2000);
            pupil::next(p.main());
            QCOMPARE(p.newlySaid(), QStringList{p.now(p.main().ST1->text(), Politeness::Assertive)});
        }
    });
    QTest::newRow("drill: TIME UP and the answer at the time limit") << QByteArray("Z") << Scenario([](Listener &p) {
        pupil::reset(p.main());
        pupil::next(p.main());
        const QString answer = bank::Kaitou(p.main().RG1->itemIndex(), p.main().bangou());
        p.newlySaid();
        p.fx.clock.advance(9999);
        QCOMPARE(p.newlySaid(), QStringList());
        p.fx.clock.advance(1);
        QCOMPARE(p.main().ST3->text(), answer);
        QCOMPARE(p.newlySaid(), QStringList{said(QStringLiteral("TIME UP ") + answer, Politeness::Assertive, 10000)});
        // The focus goes to リセット as it always did.
        QVERIFY(p.main().BtnReset->hasFocus());
        // Nothing more while the pupil does nothing.
        p.fx.clock.advance(30000);
        QCOMPARE(p.newlySaid(), QStringList());
    });
    QTest::newRow("drill: CLEAR! after the last prompt of the run") << QByteArray("Z") << Scenario([](Listener &p) {
        pupil::changeLength(p.main(), -10); // 10 prompts
        pupil::reset(p.main());
        for (int press = 0; press < 10; ++press)
            pupil::next(p.main());
        QCOMPARE(p.newlySaid().size(), 10);
        pupil::next(p.main());
        QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("CLEAR!"), Politeness::Assertive)});
    });
    QTest::newRow("drill: another category or length says nothing") << QByteArray("Z") << Scenario([](Listener &p) {
        pupil::changeLength(p.main(), 3);
        pupil::chooseCategory(p.main(), 2);
        pupil::reset(p.main());
        QCOMPARE(p.newlySaid(), QStringList());
    });

    // ---- The registration ----

    QTest::newRow("registration: the letter on show and at each step of the scroll bar")
        << QByteArray("Z") << Scenario([](Listener &p) {
               pupil::selfStudy(p.main());
               QVERIFY(p.toroku().isVisible());
               QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("A"), Politeness::Polite)});
               pupil::moveLetter(p.toroku(), 3);
               QCOMPARE(p.newlySaid(),
                        (QStringList{p.now(QStringLiteral("B"), Politeness::Polite),
                                     p.now(QStringLiteral("C"), Politeness::Polite),
                                     p.now(QStringLiteral("D"), Politeness::Polite)}));
               pupil::moveLetter(p.toroku(), -1);
               QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("C"), Politeness::Polite)});
           });
    QTest::newRow("registration: 登録 and the letter the self-study window shows")
        << QByteArray("Z") << Scenario([](Listener &p) {
               pupil::selfStudy(p.main());
               pupil::moveLetter(p.toroku(), 24); // Y, the last letter
               p.newlySaid();
               pupil::registerLetter(p.toroku());
               QVERIFY(p.jishu().isVisible());
               QCOMPARE(p.jishu().ST2->text(), QStringLiteral("Y"));
               QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("Y"), Politeness::Polite)});
           });

    // ---- The self-study test ----

    QTest::newRow("self-study: the letter on show") << QByteArray("C") << Scenario([](Listener &p) {
        p.showJishu();
        QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("C"), Politeness::Polite)});
    });
    QTest::newRow("self-study: the prompt at 次, ○ and the answer") << QByteArray("C") << Scenario([](Listener &p) {
        TF_Jishu &w = p.showJishu();
        pupil::reset(w);
        p.newlySaid();
        pupil::next(w);
        QCOMPARE(p.newlySaid(), QStringList{p.now(w.ST1->text(), Politeness::Assertive)});
        pupil::pickAnswer(w, true);
        p.newlySaid(); // the number picked: its own row below
        pupil::judge(w);
        QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("○ ") + p.jishuAnswer(), Politeness::Assertive)});
    });
    QTest::newRow("self-study: × and the answer, then the memorise box") << QByteArray(
        "C") << Scenario([](Listener &p) {
        TF_Jishu &w = p.showJishu();
        pupil::reset(w);
        pupil::next(w);
        pupil::pickAnswer(w, false);
        const QString answer = p.jishuAnswer();
        p.newlySaid();
        QString saidWhileBoxOpen = QStringLiteral("(no box)");
        p.fx.dialogs.whileNextBoxOpen([&](const Box &) { saidWhileBoxOpen = p.newlySaid().join(QLatin1Char('|')); });
        pupil::judge(w);
        // Said before the box opened; the box's own text the screen reader reads from the box.
        QCOMPARE(saidWhileBoxOpen, p.now(QStringLiteral("× ") + answer, Politeness::Assertive));
        QCOMPARE(p.fx.dialogs.messages(), QStringList{QStringLiteral("10秒間覚えてください")});
        QCOMPARE(p.newlySaid(), QStringList());
        // The end of the pause opens 次 again and moves the focus there: the focus says it.
        p.fx.clock.advance(10000);
        QVERIFY(w.BtnNext->hasFocus());
        QCOMPARE(p.newlySaid(), QStringList());
    });
    QTest::newRow("self-study: 3, 2 and 1 seconds left, then TIME UP and the answer")
        << QByteArray("C") << Scenario([](Listener &p) {
               TF_Jishu &w = p.showJishu();
               pupil::reset(w);
               pupil::next(w);
               const qint64 shown = p.fx.clock.now();
               const QString answer = p.jishuAnswer();
               p.newlySaid();
               p.fx.clock.advance(7000);
               QCOMPARE(p.newlySaid(),
                        (QStringList{said(QStringLiteral("3 秒"), Politeness::Polite, shown + 4000),
                                     said(QStringLiteral("2 秒"), Politeness::Polite, shown + 5000),
                                     said(QStringLiteral("1 秒"), Politeness::Polite, shown + 6000),
                                     said(QStringLiteral("TIME UP ") + answer, Politeness::Assertive, shown + 7000)}));
               QCOMPARE(p.fx.dialogs.messages(), QStringList{QStringLiteral("10秒間覚えてください")});
           });
    QTest::newRow("self-study: the number picked in a list, and on entering it")
        << QByteArray("C") << Scenario([](Listener &p) {
               TF_Jishu &w = p.showJishu();
               pupil::reset(w);
               pupil::next(w);
               p.newlySaid();
               pupil::clickItem(w.LB1, 3);
               QVERIFY(w.BtnHantei->hasFocus());
               QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("1000"), Politeness::Assertive)});
               pupil::clickItem(w.LB2, 5);
               QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("1000000"), Politeness::Assertive)});
               // Tab back into the left list: it names itself, the number picked there is said.
               w.LB2->setFocus(Qt::TabFocusReason);
               p.newlySaid();
               pupil::key(&w, Qt::Key_Backtab);
               QVERIFY(w.LB1->hasFocus());
               QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("1"), Politeness::Polite)});
               // The arrow keys pick as the mouse does.
               pupil::key(&w, Qt::Key_Down);
               QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("10"), Politeness::Assertive)});
           });
    QTest::newRow("self-study: CLEAR! before the completion box") << QByteArray("C") << Scenario([](Listener &p) {
        TF_Jishu &w = p.showJishu();
        pupil::reset(w);
        pupil::answerEveryPromptRight(w, p.fx.clock);
        p.newlySaid();
        QString saidWhileBoxOpen = QStringLiteral("(no box)");
        p.fx.dialogs.whileNextBoxOpen([&](const Box &) { saidWhileBoxOpen = p.newlySaid().join(QLatin1Char('|')); });
        pupil::next(w);
        QCOMPARE(w.ST1->text(), QStringLiteral("CLEAR!"));
        QCOMPARE(saidWhileBoxOpen, p.now(QStringLiteral("CLEAR!"), Politeness::Assertive));
        QCOMPARE(p.fx.dialogs.messages(),
                 QStringList{completionMessage(p.fx.clock.today().day(), 3, w.RG1->itemIndex())});
    });
    QTest::newRow("self-study: AGAIN! after a test with a miss") << QByteArray("C") << Scenario([](Listener &p) {
        TF_Jishu &w = p.showJishu();
        pupil::reset(w);
        pupil::next(w);
        pupil::answer(w, false);
        p.fx.clock.advance(10000);
        pupil::answerEveryPromptRight(w, p.fx.clock);
        p.newlySaid();
        pupil::next(w);
        QCOMPARE(w.ST1->text(), QStringLiteral("AGAIN!"));
        QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("AGAIN!"), Politeness::Assertive)});
        QVERIFY(p.fx.dialogs.messages().size() == 1); // the memorise box only
    });
}

void TstAnnouncements::announcements()
{
    QFETCH(QByteArray, data);
    QFETCH(Scenario, scenario);
    Listener p(data);
    QApplication::setActiveWindow(&p.main());
    scenario(p);
}

// The seconds left are said only in the last three: at 7, 6, 5 and 4 the
// prompt, said at 次, is still being heard.
void TstAnnouncements::countdownLeavesThePromptAlone()
{
    Listener p("C");
    TF_Jishu &w = p.showJishu();
    pupil::reset(w);
    pupil::next(w);
    const QString prompt = w.ST1->text();
    QCOMPARE(p.newlySaid().constLast(), p.now(prompt, Politeness::Assertive));
    for (int second = 1; second <= 3; ++second) {
        p.fx.clock.advance(1000);
        QCOMPARE(w.LblNokoriJikan->text(), QString::number(7 - second));
        QCOMPARE(p.newlySaid(), QStringList());
    }
    // A judgement before the end stops the countdown: no second is said after it.
    p.fx.clock.advance(1000);
    QCOMPARE(p.newlySaid(), QStringList{p.now(QStringLiteral("3 秒"), Politeness::Polite)});
    pupil::answer(w, true);
    p.newlySaid();
    p.fx.clock.advance(5000);
    QCOMPARE(p.newlySaid(), QStringList());
}

QTEST_MAIN(TstAnnouncements)
#include "tst_announcements.moc"
