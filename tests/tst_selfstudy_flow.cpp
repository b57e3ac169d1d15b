// The self-study test: order, countdown, judging, re-queue, memorise pause,
// the end of a test and what happens when a sound cannot be played.

#include "logic/bank.h"
#include "tst_jishu_fixture.h"

#include <QLocale>
#include <QProgressBar>

#include <algorithm>

// Drives the self-study window as a pupil would and compares what it shows, sounds and enables
// with fixed expectations. A test usually builds its own fixture, presses Reset, opens a prompt
// with Next, then answers it or moves the fake clock until the 7 seconds run out. No state passes
// between tests; rows from the _data slots reach their test through QFETCH by column name. Sounds,
// message boxes and beeps are recorded by fakes, so a test can check their order and their exact
// millisecond. The re-queue rule is also tested alone, without a window.
class TstSelfStudyFlow : public QObject
{
    Q_OBJECT
private slots:
    void order_data();
    void order();
    void orderSeededFromTimeOfDay();
    void fullRunClears_data();
    void fullRunClears();
    void dayFromCalendar_data();
    void dayFromCalendar();
    void studentInMessage_data();
    void studentInMessage();
    void countdownAndTimeUp();
    void totalSeconds();
    void judging_data();
    void judging();
    void missesEndWithAgain();
    void requeueTable_data();
    void requeueTable();
    void requeueInWindow();
    void memorisePause_data();
    void memorisePause();
    void secondPauseEndDuringPrompt();
    void secondPauseEndAfterTestOver();
    void pauseEndsWithItsPrompt_data();
    void pauseEndsWithItsPrompt();
    void categoryChangeDuringPrompt();
    void unplayableCue_data();
    void unplayableCue();
};

namespace {

// Walks the bank from entry 1, since entries are numbered from 1, and keeps those with a prompt
// text. The result is ascending, so it can be compared directly with a sorted test order.
QList<int> nonEmptyEntries(int category)
{
    QList<int> entries;
    for (int e = 1; e <= bank::entryCount; ++e)
        if (!bank::Mondai(category, e).isEmpty())
            entries << e;
    return entries;
}

// Positions in the window count from 1 but the returned list counts from 0: position p is at index
// p - 1. Tests that index or move inside this list have to allow for that.
QList<int> orderOf(const TF_Jishu *w, int length)
{
    QList<int> order;
    for (int i = 1; i <= length; ++i)
        order << w->orderAt(i);
    return order;
}

// Compared letter for letter with the box that follows a wrong answer or a time-up, so a changed
// wording in the window fails every test that checks for a miss message.
const QString memorise = QStringLiteral("10秒間覚えてください");

} // namespace

// The entries are listed ascending because order() sorts the drawn order before comparing. Three
// of the categories have gaps: in the first two, entries 8 to 10 and 18 to 20 are empty, so 14 of
// the 20 remain.
void TstSelfStudyFlow::order_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("length");
    QTest::addColumn<QList<int>>("entries");
    const QList<int> sevenAndSeven = {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 17};
    QList<int> all;
    for (int e = 1; e <= 20; ++e)
        all << e;
    QTest::newRow("weight and length") << 0 << 14 << sevenAndSeven;
    QTest::newRow("area") << 1 << 14 << sevenAndSeven;
    QTest::newRow("volume") << 2 << 20 << all;
    QTest::newRow("weight of water") << 3 << 16 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
}

// Category 0 is run without choosing anything, so its row also fixes that a fresh window starts in
// that category.
void TstSelfStudyFlow::order()
{
    QFETCH(int, category);
    QFETCH(int, length);
    QFETCH(QList<int>, entries);
    JishuFixture f;
    if (category != 0)
        pupil::chooseCategory(*f.w, category);
    pupil::reset(*f.w);
    QCOMPARE(f.w->PB1->maximum(), length);
    QCOMPARE(nonEmptyEntries(category), entries);
    // The order itself depends on the clock, so only its contents are checked. Equality after
    // sorting means that each non-empty entry comes exactly once and no empty one was drawn.
    QList<int> order = orderOf(f.w, length);
    std::sort(order.begin(), order.end());
    QCOMPARE(order, entries);
    // Reset only prepares the test. The position stays 0 until the first Next moves it to 1.
    QCOMPARE(f.w->position(), 0);
    QVERIFY(f.w->BtnNext->isEnabled());
    QCOMPARE(f.w->focusWidget(), f.w->BtnNext);
    QVERIFY(!f.w->BtnReset->isEnabled());
    QVERIFY(!f.w->BtnHantei->isEnabled());
}

void TstSelfStudyFlow::orderSeededFromTimeOfDay()
{
    // Each call builds a fresh fixture and sets the time of day before Reset, which draws the
    // order. The list is returned by value, so it outlives the fixture.
    auto orderAt = [](qint64 msOfDay) {
        JishuFixture f;
        f.fx.clock.startOfDayMs = msOfDay;
        pupil::chooseCategory(*f.w, 2);
        pupil::reset(*f.w);
        return orderOf(f.w, 20);
    };
    // 10 * 3600 * 1000 + 123 is 36,000,123 ms, that is 10:00:00.123. The same millisecond must
    // give the same order, and the next one a different order, so the seed may not be rounded to
    // seconds.
    const QList<int> first = orderAt(10 * 3600 * 1000 + 123);
    QCOMPARE(orderAt(10 * 3600 * 1000 + 123), first);
    QVERIFY(orderAt(10 * 3600 * 1000 + 124) != first);
}

// The message is the day in two digits followed by the last two digits of student x 37 + day x 11
// + category x 25. For area on the 7th: 111 + 77 + 25 = 213, so "07" and "13" give 0713.
void TstSelfStudyFlow::fullRunClears_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("message");
    // Student C (3) on 2024-05-07.
    QTest::newRow("weight and length") << 0 << QStringLiteral("0788");
    QTest::newRow("area") << 1 << QStringLiteral("0713");
    QTest::newRow("volume") << 2 << QStringLiteral("0738");
    QTest::newRow("weight of water") << 3 << QStringLiteral("0763");
}

// Answers a whole test without a miss, checking the display after each answer, then presses Next
// once more to end it. Only that extra press shows CLEAR! and the message with the number.
void TstSelfStudyFlow::fullRunClears()
{
    QFETCH(int, category);
    QFETCH(QString, message);
    JishuFixture f;
    TF_Jishu *w = f.w;
    if (category != 0)
        pupil::chooseCategory(*f.w, category);
    pupil::reset(*f.w);
    const int length = w->PB1->maximum();
    QStringList shown;
    // The callback runs after each judgement, with i counting from 1. Without a miss the progress
    // bar and the position advance together, so both must equal i.
    pupil::answerEveryPromptRight(*w, f.fx.clock, 1500, [&](int i) {
        shown << w->ST1->text();
        QCOMPARE(w->ST2->text(), QStringLiteral("○"));
        QCOMPARE(w->PB1->value(), i);
        QCOMPARE(w->position(), i);
    });
    QCOMPARE(f.fx.audio.count(RecordingAudio::Event::Play, QStringLiteral("MP1.wav")), length);
    // Every non-empty entry was asked once, both copies of a repeated prompt included.
    QStringList expected;
    for (int e : nonEmptyEntries(category))
        expected << bank::Mondai(category, e);
    // Sorting keeps duplicates, so a prompt text that two entries share has to appear twice in
    // both lists. A set would hide a missing copy.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(shown, expected);
    // Each answer comes after 1.5 s, when one full second has ticked: 7 - 1 leaves 6, and the
    // total grows by 1 per prompt, so it equals the length. The outer parentheses keep the commas
    // in the braces from splitting the macro's arguments.
    QCOMPARE(f.counters(),
             (QStringList{QString::number(length), QString::number(length), QStringLiteral("0"), QStringLiteral("100"),
                          QStringLiteral("6"), QString::number(length)}));

    // The ending press.
    pupil::clickItem(w->LB1, 3);
    const int beepsBefore = f.fx.audio.beeps();
    bool clearWhileOpen = false;
    // The hook has to be set before Next is pressed, because the box opens and closes inside that
    // call. It proves that CLEAR! and the focus on the category's button are in place before the
    // message appears, not after it.
    f.fx.dialogs.whileNextBoxOpen([&](const Box &) {
        clearWhileOpen = w->ST1->text() == QLatin1String("CLEAR!") && w->focusWidget() == w->RG1->button(category);
    });
    pupil::next(*f.w);
    QCOMPARE(f.fx.audio.beeps(), beepsBefore + 1);
    QCOMPARE(f.fx.dialogs.messages(), QStringList{message});
    QVERIFY(clearWhileOpen);
    QCOMPARE(w->ST1->text(), QStringLiteral("CLEAR!"));
    QCOMPARE(w->ST2->text(), QString());
    QCOMPARE(w->ST3->text(), QString());
    // The list was moved to row 3 before the ending press, so row 0 shows that the ending puts it
    // back. In the same way the 7 below replaces the 6 left by the last answer.
    QCOMPARE(w->LB1->currentRow(), 0);
    QCOMPARE(w->LblNokoriJikan->text(), QStringLiteral("7"));
    QVERIFY(w->BtnReset->isEnabled());
    QVERIFY(!w->BtnNext->isEnabled());
    QVERIFY(!w->BtnHantei->isEnabled());
    // An interval of 0 is how a stopped timer reads in these tests. Timer1 has 1000 while a prompt
    // counts down, and Timer2 has 10000 while a memorise pause runs.
    QCOMPARE(w->Timer1.interval(), 0);
    QCOMPARE(f.fx.dialogs.errors(), QStringList());
}

// For the 31st the sum is 111 + 341 + 25 = 477, so "31" and "77" give 3177. The days 1 and 9 check
// the leading zero: 111 + 11 + 25 = 147 gives 0147.
void TstSelfStudyFlow::dayFromCalendar_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("message");
    // Student C (3), area (1): 3 x 37 + day x 11 + 25.
    QTest::newRow("US dates, 31st") << QDate(2024, 12, 31) << QStringLiteral("en_US") << QStringLiteral("3177");
    QTest::newRow("German dates, 1st") << QDate(2025, 1, 1) << QStringLiteral("de_DE") << QStringLiteral("0147");
    QTest::newRow("Japanese dates, 9th") << QDate(2024, 9, 9) << QStringLiteral("ja_JP") << QStringLiteral("0935");
}

// The day of the month comes from the calendar as two digits, whatever the
// system's short date format looks like.
void TstSelfStudyFlow::dayFromCalendar()
{
    QFETCH(QDate, date);
    QFETCH(QString, locale);
    QFETCH(QString, message);
    // A default-constructed QLocale is a copy of the current default, kept here so that it can be
    // put back.
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    JishuFixture f;
    f.fx.clock.date = date;
    pupil::chooseCategory(*f.w, 1);
    pupil::reset(*f.w);
    pupil::runTestToEnd(*f.w, f.fx.clock);
    // Restored before the comparison, because a failing QCOMPARE returns from the function at once
    // and would leave the following tests running in the row's locale.
    QLocale::setDefault(before);
    QCOMPARE(f.fx.dialogs.messages(), QStringList{message});
}

// Letters count from A = 1: A gives 37 + 102 = 139 and so 0739, and Y gives 925 + 102 = 1027 and
// so 0727. Without a letter the sum is 102, whose last two digits are written as a plain 2, not
// 02. That is why the message has only three characters, 072.
void TstSelfStudyFlow::studentInMessage_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("typed"); // answer to the letter prompt, if one comes
    QTest::addColumn<QString>("mark"); // null: not a letter, see below
    QTest::addColumn<QString>("message");
    // Area (1) on the 7th: student x 37 + 77 + 25.
    QTest::newRow("A") << QByteArray("A") << QString() << QStringLiteral("A") << QStringLiteral("0739");
    QTest::newRow("Y") << QByteArray("Y") << QString() << QStringLiteral("Y") << QStringLiteral("0727");
    // Z stands for no student but makes the program ask for the letter. The typed D counts as 4:
    // 148 + 102 = 250, so the message ends in 50.
    QTest::newRow("marker, D typed") << QByteArray("Z") << QStringLiteral("D") << QStringLiteral("D")
                                     << QStringLiteral("0750");
    // No student letter: the number stays 0 and the message is still made.
    QTest::newRow("lower-case letter") << QByteArray("c") << QString() << QStringLiteral("c") << QStringLiteral("072");
    // Saved as "UTF-8 with BOM": three bytes before the letter, so no letter
    // and no marker; the teacher's check names this cause for 072.
    QTest::newRow("byte-order mark before C") << QByteArray("\xef\xbb\xbf"
                                                            "C")
                                              << QString() << QString() << QStringLiteral("072");
    // With the three bytes in front, Z is not recognised as the marker, so no input box may open.
    // The null typed column makes the test expect none.
    QTest::newRow("byte-order mark before Z") << QByteArray("\xef\xbb\xbf"
                                                            "Z")
                                              << QString() << QString() << QStringLiteral("072");
}

// Starts the whole program on the given bytes rather than the usual fixture, since the student's
// letter is read from that data.
void TstSelfStudyFlow::studentInMessage()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, typed);
    QFETCH(QString, mark);
    QFETCH(QString, message);
    StartedProgram p(data);
    // The reply has to be waiting before the form is shown, because the input box must already
    // have come and gone when the boxes are counted below.
    if (!typed.isNull())
        p.fx.dialogs.answerNextInput(typed);
    TF_Jishu *w = &p.jishu();
    w->showForm();
    // A null mark: the bytes ahead of the letter show as whatever their
    // code page makes of them, in front of it.
    if (mark.isNull())
        QVERIFY2(w->ST2->text().size() > 1 && w->ST2->text().endsWith(QLatin1Char(data.back())),
                 qPrintable(w->ST2->text()));
    else
        QCOMPARE(w->ST2->text(), mark);
    QCOMPARE(p.fx.dialogs.countOf(Box::Input), typed.isNull() ? 0 : 1);
    pupil::chooseCategory(*w, 1);
    pupil::reset(*w);
    pupil::runTestToEnd(*w, p.fx.clock);
    QCOMPARE(w->ST1->text(), QStringLiteral("CLEAR!"));
    QCOMPARE(p.fx.dialogs.messages(), QStringList{message});
}

// Follows one unanswered prompt to its time-up, checking the display one millisecond before and
// exactly on each second, so a tick that comes early or late is caught.
void TstSelfStudyFlow::countdownAndTimeUp()
{
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::reset(*f.w);
    // Next is pressed half a second after Reset. Ticks counted from Reset instead of Next would
    // then miss every boundary checked below.
    f.fx.clock.advance(500);
    const int beeps = f.fx.audio.beeps();
    pupil::next(*f.w);
    const qint64 t0 = f.fx.clock.now();
    QCOMPARE(f.fx.audio.beeps(), beeps + 1);
    const int e = f.entry();
    QCOMPARE(w->ST1->text(), bank::Mondai(0, e));
    QCOMPARE(w->LblNokoriJikan->text(), QStringLiteral("7"));
    QVERIFY(w->BtnHantei->isEnabled());
    QVERIFY(!w->BtnNext->isEnabled());
    // For left = 6 the clock stops at 999 ms, where 7 must still show, and then at 1000 ms, where
    // 6 shows and the total is 1. The last round does the same around 6000 ms.
    for (int left = 6; left >= 1; --left) {
        f.fx.clock.advanceTo(t0 + (7 - left) * 1000 - 1);
        QCOMPARE(w->LblNokoriJikan->text(), QString::number(left + 1));
        f.fx.clock.advanceTo(t0 + (7 - left) * 1000);
        QCOMPARE(w->LblNokoriJikan->text(), QString::number(left));
        QCOMPARE(w->LblGoukeiJikan->text(), QString::number(7 - left));
    }
    f.fx.clock.advanceTo(t0 + 6999);
    QCOMPARE(w->ST1->text(), bank::Mondai(0, e));
    QCOMPARE(f.fx.dialogs.boxes.size(), size_t(0));

    f.fx.clock.advanceTo(t0 + 7000);
    QCOMPARE(w->ST1->text(), QStringLiteral("TIME UP"));
    QCOMPARE(w->ST2->text(), QString());
    QCOMPARE(w->ST3->text(), bank::Kaitou(0, e));
    // A time-up raises the miss count in third place but leaves the first counter at 0. A wrong
    // answer raises both, as the rows of judging_data show.
    QCOMPARE(f.counters(),
             (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"),
                          QStringLiteral("0"), QStringLiteral("7")}));
    QCOMPARE(f.fx.audio.played(), QStringList{QStringLiteral("MP2.wav")});
    QCOMPARE(f.fx.dialogs.messages(), QStringList{memorise});
    QCOMPARE(f.fx.dialogs.boxes.front().openedAt, t0 + 7000);
    QVERIFY(!w->BtnHantei->isEnabled());
    QVERIFY(!w->BtnNext->isEnabled());
    QCOMPARE(w->Timer1.interval(), 0);
    // Next had moved the position to 1 and the miss takes it back to 0, so the following Next asks
    // position 1 again, which now holds another entry.
    QCOMPARE(w->position(), 0);
    // The missed prompt went three places on.
    QCOMPARE(w->orderAt(4), e);
}

// The total adds up only the seconds in which a prompt was open: 3 for the right answer, 7 for the
// time-up and 2 for the wrong answer make 12. Waiting between prompts and during pauses adds
// nothing.
void TstSelfStudyFlow::totalSeconds()
{
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::reset(*f.w);
    pupil::next(*f.w);
    f.fx.clock.advance(3000);
    pupil::answer(*f.w, true);
    QCOMPARE(w->LblNokoriJikan->text(), QStringLiteral("4"));
    QCOMPARE(w->LblGoukeiJikan->text(), QStringLiteral("3"));
    f.fx.clock.advance(5000);
    QCOMPARE(w->LblGoukeiJikan->text(), QStringLiteral("3"));
    pupil::next(*f.w);
    QCOMPARE(w->LblNokoriJikan->text(), QStringLiteral("7"));
    QCOMPARE(w->LblGoukeiJikan->text(), QStringLiteral("3"));
    f.fx.clock.advance(7000); // time-up
    QCOMPARE(w->LblGoukeiJikan->text(), QStringLiteral("10"));
    // Lets the 10 s memorise pause run out. Until then Next is disabled and the third prompt could
    // not be opened.
    f.fx.clock.advance(10000);
    pupil::next(*f.w);
    f.fx.clock.advance(2000);
    pupil::answer(*f.w, false);
    QCOMPARE(w->LblGoukeiJikan->text(), QStringLiteral("12"));
    f.fx.clock.advance(10000);
    QCOMPARE(w->LblGoukeiJikan->text(), QStringLiteral("12"));
    // Finish and a new showing set it back, and so does the next Reset.
    pupil::close(*w);
    w->showForm();
    QCOMPARE(w->LblGoukeiJikan->text(), QStringLiteral("0"));
    pupil::reset(*f.w);
    pupil::next(*f.w);
    f.fx.clock.advance(1000);
    QCOMPARE(w->LblGoukeiJikan->text(), QStringLiteral("1"));
}

// Both rows answer 2 s after Next, which leaves 5 seconds and a total of 2. The rate is 100 or 0
// because only one prompt has been judged.
void TstSelfStudyFlow::judging_data()
{
    QTest::addColumn<bool>("correct");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QStringList>("counters");
    QTest::newRow("right") << true << QStringLiteral("○") << QStringLiteral("MP1.wav")
                           << QStringList{"1", "1", "0", "100", "5", "2"};
    QTest::newRow("wrong") << false << QStringLiteral("×") << QStringLiteral("MP2.wav")
                           << QStringList{"1", "0", "1", "0", "5", "2"};
}

void TstSelfStudyFlow::judging()
{
    QFETCH(bool, correct);
    QFETCH(QString, mark);
    QFETCH(QString, sound);
    QFETCH(QStringList, counters);
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::reset(*f.w);
    pupil::next(*f.w);
    const int e = f.entry();
    f.fx.clock.advance(2000);
    pupil::pickAnswer(*f.w, correct);
    // When the right answer is row 0 in both lists, nothing has the focus after picking; otherwise
    // it is on BtnHantei. The casts give both branches the type that focusWidget() returns, which
    // QCOMPARE needs.
    QCOMPARE(w->focusWidget(),
             correct && bank::SeikaiLB1(0, e) == 0 && bank::SeikaiLB2(0, e) == 0
                 ? static_cast<QWidget *>(nullptr)
                 : static_cast<QWidget *>(w->BtnHantei));
    pupil::judge(*f.w);
    QCOMPARE(w->ST2->text(), mark);
    QCOMPARE(w->ST3->text(), bank::Kaitou(0, e));
    QCOMPARE(w->ST1->text(), bank::Mondai(0, e));
    QCOMPARE(f.fx.audio.played(), QStringList{sound});
    QCOMPARE(f.counters(), counters);
    // The bar counts right answers only. A wrong one leaves it at 0 and takes the position back
    // from 1 to 0.
    QCOMPARE(w->PB1->value(), correct ? 1 : 0);
    QCOMPARE(w->position(), correct ? 1 : 0);
    QCOMPARE(w->Timer1.interval(), 0);
    QVERIFY(!w->BtnHantei->isEnabled());
    // After a right answer the pupil can go on at once. After a wrong one Next stays disabled
    // until the memorise pause has ended.
    QCOMPARE(w->BtnNext->isEnabled(), correct);
    if (correct) {
        QCOMPARE(w->focusWidget(), w->BtnNext);
        QCOMPARE(f.fx.dialogs.boxes.size(), size_t(0));
        QCOMPARE(w->Timer2.interval(), 0);
    } else {
        QCOMPARE(f.fx.dialogs.messages(), QStringList{memorise});
        QCOMPARE(w->Timer2.interval(), 10000);
        QCOMPARE(w->orderAt(4), e);
    }
    // No further tick changes the seconds left.
    f.fx.clock.advance(1000);
    QCOMPARE(w->LblNokoriJikan->text(), QStringLiteral("5"));
}

// One miss at the start and then only right answers: the test runs until all 14 are right, which
// takes 15 prompts, and the final press shows AGAIN! instead of CLEAR!, with no number message.
void TstSelfStudyFlow::missesEndWithAgain()
{
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::reset(*f.w);
    int prompts = 0;
    pupil::next(*f.w);
    ++prompts;
    const int missed = f.entry();
    pupil::answer(*f.w, false);
    f.fx.clock.advance(10000);
    // The rate drops the fraction: 1 of 2, 2 of 3, ... 14 of 15.
    const QStringList rates = {"50", "66", "75", "80", "83", "85", "87", "88", "90", "90", "91", "92", "92", "93"};
    // The loop counts right answers, not prompts. After k of them k + 1 prompts have been judged,
    // so the rate is found at index k - 1: for k = 11, 11 of 12 is 91.67 and shows as 91.
    while (w->PB1->value() < 14) {
        QVERIFY(w->BtnNext->isEnabled());
        pupil::next(*f.w);
        ++prompts;
        pupil::answer(*f.w, true);
        QCOMPARE(w->LblSeikairitu->text(), rates.at(w->PB1->value() - 1));
    }
    QCOMPARE(prompts, 15);
    // Right answers do not change the order, so the missed entry still stands where the miss put
    // it, three places after position 1.
    QCOMPARE(w->orderAt(4), missed);
    QCOMPARE(w->LblSeikairitu->text(), QStringLiteral("93"));
    QCOMPARE(w->LblMondaisu->text(), QStringLiteral("15"));
    pupil::next(*f.w);
    QCOMPARE(w->ST1->text(), QStringLiteral("AGAIN!"));
    QCOMPARE(f.fx.dialogs.messages(), QStringList{memorise});
    QCOMPARE(w->focusWidget(), w->BtnReset);
    QVERIFY(w->BtnReset->isEnabled());
    QVERIFY(!w->BtnNext->isEnabled());
    QVERIFY(!w->BtnHantei->isEnabled());
    QCOMPARE(w->PB1->value(), 14);

    // A new test starts from zero.
    pupil::reset(*f.w);
    // Reset clears all six counters, the seconds left included. The rate of 100 after one right
    // answer then shows that the earlier miss no longer counts.
    QCOMPARE(f.counters(), QStringList(6, QStringLiteral("0")));
    pupil::next(*f.w);
    pupil::answer(*f.w, true);
    QCOMPARE(w->LblSeikairitu->text(), QStringLiteral("100"));
}

// A missed entry moves three places on, or to the last position if fewer than three follow, and
// the entries it passes each move up one. Miss at 5 of 14 lands on 8; miss at 12 would reach 15,
// so it stops at 14.
void TstSelfStudyFlow::requeueTable_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("miss");
    QTest::addColumn<QList<int>>("after"); // entries at positions 1..length
    // Position p holds 100 + p before the miss.
    QTest::newRow("14, miss at 5") << 14 << 5
                                   << QList<int>{101, 102, 103, 104, 106, 107, 108, 105, 109, 110, 111, 112, 113, 114};
    QTest::newRow("14, miss at 11: both rules agree")
        << 14 << 11 << QList<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 112, 113, 114, 111};
    QTest::newRow("14, miss at 12") << 14 << 12
                                    << QList<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 113, 114, 112};
    QTest::newRow("14, miss at 13") << 14 << 13
                                    << QList<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 114, 113};
    QTest::newRow("14, miss at 14: unchanged")
        << 14 << 14 << QList<int>{101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114};
    QTest::newRow("16, miss at 1") << 16 << 1 << QList<int>{102, 103, 104, 101, 105, 106, 107, 108,
                                                            109, 110, 111, 112, 113, 114, 115, 116};
}

// Calls requeue directly on a list filled with 100 + p, so each value tells where it came from.
// One place past the length is filled too and must come out untouched, as must the unused index 0.
void TstSelfStudyFlow::requeueTable()
{
    QFETCH(int, length);
    QFETCH(int, miss);
    QFETCH(QList<int>, after);
    OrderList junban;
    for (int p = 1; p <= length + 1; ++p)
        junban[p] = 100 + p;
    requeue(junban, miss, length);
    QList<int> got;
    for (int p = 1; p <= length; ++p)
        got << junban[p];
    QCOMPARE(got, after);
    // Nothing outside the test changes.
    QCOMPARE(junban[0], 0);
    QCOMPARE(junban[length + 1], 101 + length);
}

// Checks the same rule through the window, with the miss at position 5 so that entries already
// answered lie before it and must stay in place.
void TstSelfStudyFlow::requeueInWindow()
{
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::reset(*f.w);
    for (int i = 1; i <= 4; ++i) {
        pupil::next(*f.w);
        pupil::answer(*f.w, true);
    }
    pupil::next(*f.w);
    QCOMPARE(w->position(), 5);
    const QList<int> before = orderOf(w, 14);
    pupil::answer(*f.w, false);
    QList<int> expected = before;
    expected.move(4, 7); // position 5 to position 8
    QCOMPARE(orderOf(w, 14), expected);
    QCOMPARE(w->position(), 4);
    f.fx.clock.advance(10000);
    pupil::next(*f.w);
    QCOMPARE(w->position(), 5);
    // Index 5 of the old list is position 6. That entry moved up to position 5 when the missed one
    // left, so it is the one asked next.
    QCOMPARE(w->ST1->text(), bank::Mondai(0, before.at(5)));
}

// Times count from the miss. After a wrong answer the pause starts when the message closes: 3 + 10
// = 13 s. After a time-up it starts at once and ends at 10 s, even with the message open. Only a
// time-up message closed after that end starts a second pause, 15 + 10 = 25 s.
void TstSelfStudyFlow::memorisePause_data()
{
    QTest::addColumn<bool>("timeUp");
    QTest::addColumn<int>("openFor");
    QTest::addColumn<QList<qint64>>("beeps"); // after the miss
    QTest::newRow("wrong answer, message closed after 3 s") << false << 3000 << QList<qint64>{13000};
    QTest::newRow("time-up, message closed after 3 s") << true << 3000 << QList<qint64>{10000};
    QTest::newRow("wrong answer, message closed after 15 s") << false << 15000 << QList<qint64>{25000};
    QTest::newRow("time-up, message closed after 15 s") << true << 15000 << QList<qint64>{10000, 25000};
}

void TstSelfStudyFlow::memorisePause()
{
    QFETCH(bool, timeUp);
    QFETCH(int, openFor);
    QFETCH(QList<qint64>, beeps);
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::reset(*f.w);
    pupil::next(*f.w);
    qint64 missAt = 0;
    bool nextUsableWhileOpen = false;
    // Runs inside the call that causes the miss, while the box is open, and moves the clock on in
    // half-second steps. This lets timers fire behind the open message and shows whether Next
    // comes back there.
    f.fx.dialogs.whileNextBoxOpen([&](const Box &box) {
        missAt = box.openedAt;
        for (qint64 t = missAt; t < missAt + openFor; t += 500) {
            f.fx.clock.advanceTo(t + 500);
            if (w->BtnNext->isEnabled() && w->focusWidget() == w->BtnNext)
                nextUsableWhileOpen = true;
            // Until the first end of the pause Next stays disabled.
            if (t + 500 < missAt + beeps.front())
                QVERIFY(!w->BtnNext->isEnabled());
        }
    });
    if (timeUp) {
        f.fx.clock.advance(7000);
    } else {
        f.fx.clock.advance(1000);
        pupil::answer(*f.w, false);
    }
    QCOMPARE(f.fx.dialogs.messages(), QStringList{memorise});
    const qint64 closedAt = missAt + openFor;
    QCOMPARE(f.fx.clock.now(), closedAt);
    // True only for the time-up row with 15 s, where the first pause ends at 10 s behind the
    // message. In the other rows the first beep comes after the closing.
    QCOMPARE(nextUsableWhileOpen, beeps.front() <= openFor);
    if (beeps.size() == 1) {
        // The one end of the pause comes after the closing, not before.
        f.fx.clock.advanceTo(missAt + beeps.front() - 1);
        QVERIFY(!w->BtnNext->isEnabled());
    }
    // 40 s is well past the latest expected beep at 25 s, so a surplus beep would be recorded too
    // and make the lists differ.
    f.fx.clock.advanceTo(missAt + 40000);
    QList<qint64> got;
    for (qint64 t : f.beepsFrom(missAt))
        got << t - missAt;
    QCOMPARE(got, beeps);
    QVERIFY(w->BtnNext->isEnabled());
    QCOMPARE(w->focusWidget(), w->BtnNext);
    QCOMPARE(w->Timer2.interval(), 0);
    QVERIFY(!w->BtnHantei->isEnabled());
}

// After a time-up whose message stayed open past the pause, closing it starts
// a second pause. If the pupil has opened the next prompt by its end, that
// prompt must still be judged: Next stays disabled and no beep sounds.
void TstSelfStudyFlow::secondPauseEndDuringPrompt()
{
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::reset(*f.w);
    pupil::next(*f.w);
    f.timeOutWithMessageOpen(15000);
    // The helper returns with the clock at the moment the message closed, so going back 15 s gives
    // the time-up itself.
    const qint64 missAt = f.fx.clock.now() - 15000;
    QVERIFY(w->BtnNext->isEnabled());
    // At 19 s the second pause has 6 s left and a new prompt gets 7 s. At 25 s, when the pause
    // would end, the prompt is therefore still open with one second to go.
    f.fx.clock.advanceTo(missAt + 19000);
    pupil::next(*f.w);
    const QString prompt = w->ST1->text();
    // Counted after Next, whose own beep would otherwise be taken for one from the pause.
    const int beeps = f.fx.audio.beeps();
    f.fx.clock.advanceTo(missAt + 25000);
    QCOMPARE(f.fx.audio.beeps(), beeps);
    QVERIFY(!w->BtnNext->isEnabled());
    QVERIFY(w->BtnHantei->isEnabled());
    QCOMPARE(w->Timer2.interval(), 0);
    QCOMPARE(w->Timer1.interval(), 1000);
    QCOMPARE(w->ST1->text(), prompt);
    pupil::answer(*f.w, true);
    QCOMPARE(w->ST2->text(), QStringLiteral("○"));
    QCOMPARE(w->position(), 1);
    QCOMPARE(w->PB1->value(), 1);
    QVERIFY(w->BtnNext->isEnabled());
    // Nothing more comes from the pause.
    f.fx.clock.advance(30000);
    QCOMPARE(f.fx.audio.beeps(), beeps);
}

// The same late second pause when the pupil finishes the test before it
// ends: the finished test stays finished, with no beep and Next disabled.
void TstSelfStudyFlow::secondPauseEndAfterTestOver()
{
    // Thirteen right answers bring the test to its last position, where a miss has nowhere to move
    // and the same position is asked again. The clock stands still from the closing of the message
    // to the end of the test, so the second pause would fall within the 30 s that follow.
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::reset(*f.w);
    for (int i = 1; i <= 13; ++i) {
        pupil::next(*f.w);
        pupil::answer(*f.w, true);
    }
    pupil::next(*f.w);
    f.timeOutWithMessageOpen(15000); // the last prompt
    QVERIFY(w->BtnNext->isEnabled());
    pupil::next(*f.w);
    QCOMPARE(w->position(), 14);
    pupil::answer(*f.w, true);
    pupil::next(*f.w);
    QCOMPARE(w->ST1->text(), QStringLiteral("AGAIN!"));
    const int beeps = f.fx.audio.beeps();
    f.fx.clock.advance(30000);
    QCOMPARE(f.fx.audio.beeps(), beeps);
    QVERIFY(!w->BtnNext->isEnabled());
    QCOMPARE(w->focusWidget(), w->BtnReset);
    QCOMPARE(w->Timer2.interval(), 0);
}

// The second pause after a long-open time-up message must not outlive the
// prompt it belongs to: the pupil presses Next while it still runs, misses the
// new prompt, and that miss gets its whole 10 s pause (from the closing of its
// message after a wrong answer, from the time-up after a time-up).
void TstSelfStudyFlow::pauseEndsWithItsPrompt_data()
{
    // A wrong answer adds up its parts: 3 + 2 + 10 = 15 s after Next. A time-up gives 7 + 10 = 17
    // s however long the message is open, as long as it closes within the pause. The answerAfter
    // column is not used in the time-up rows.
    QTest::addColumn<bool>("timeUp"); // how the second prompt is missed
    QTest::addColumn<int>("answerAfter"); // wrong answer this long after Next
    QTest::addColumn<int>("openFor"); // the second message stays open this long
    QTest::addColumn<int>("beepAfterNext"); // Next comes back this long after the press
    QTest::newRow("wrong answer after 3 s, message closed after 2 s") << false << 3000 << 2000 << 15000;
    QTest::newRow("wrong answer at once, message closed at once") << false << 0 << 0 << 10000;
    QTest::newRow("time-up, message closed after 1 s") << true << 0 << 1000 << 17000;
    QTest::newRow("time-up, message closed after 9 s") << true << 0 << 9000 << 17000;
}

void TstSelfStudyFlow::pauseEndsWithItsPrompt()
{
    QFETCH(bool, timeUp);
    QFETCH(int, answerAfter);
    QFETCH(int, openFor);
    QFETCH(int, beepAfterNext);
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::reset(*f.w);
    pupil::next(*f.w);
    // The first pause ends while the first time-up's message is open;
    // closing it starts a second one.
    f.timeOutWithMessageOpen(15000);
    QVERIFY(w->BtnNext->isEnabled());
    QCOMPARE(w->Timer2.interval(), 10000);

    // One second of the second pause passes before Next. If it went on running it would end 9 s
    // after the press, earlier than any time expected in the rows.
    f.fx.clock.advance(1000);
    const qint64 nextAt = f.fx.clock.now();
    pupil::next(*f.w);
    QCOMPARE(w->Timer2.interval(), 0);
    // Set only now, after the first message has closed, so that it applies to the second miss.
    f.fx.dialogs.whileNextBoxOpen([&](const Box &) { f.fx.clock.advance(openFor); });
    if (timeUp) {
        f.fx.clock.advance(7000);
    } else {
        f.fx.clock.advance(answerAfter);
        pupil::answer(*f.w, false);
    }
    QCOMPARE(f.fx.dialogs.messages(), (QStringList{memorise, memorise}));
    QVERIFY(!w->BtnNext->isEnabled());

    // Nothing comes back before the whole pause is over.
    f.fx.clock.advanceTo(nextAt + beepAfterNext - 1);
    // Starting one millisecond after the press leaves out the beep of Next itself, which sounds at
    // nextAt.
    QCOMPARE(f.beepsFrom(nextAt + 1), QList<qint64>{});
    QVERIFY(!w->BtnNext->isEnabled());
    f.fx.clock.advanceTo(nextAt + 40000);
    QCOMPARE(f.beepsFrom(nextAt + 1), QList<qint64>{nextAt + beepAfterNext});
    QVERIFY(w->BtnNext->isEnabled());
    QCOMPARE(w->focusWidget(), w->BtnNext);
    QCOMPARE(w->Timer2.interval(), 0);
}

// Choosing another category during a prompt disables both Next and BtnHantei but does not stop the
// countdown, so only the time-up can end that prompt. The entry number stays, while its answer is
// looked up in the new category.
void TstSelfStudyFlow::categoryChangeDuringPrompt()
{
    JishuFixture f;
    TF_Jishu *w = f.w;
    pupil::reset(*f.w);
    pupil::next(*f.w);
    const int e = f.entry();
    // The order was drawn for category 0, but category 2 has a prompt for all 20 entries, so
    // whatever entry the order holds has a text there.
    pupil::chooseCategory(*f.w, 2);
    QVERIFY(!w->BtnNext->isEnabled());
    QVERIFY(!w->BtnHantei->isEnabled());
    QCOMPARE(w->Timer1.interval(), 1000);
    f.fx.clock.advance(7000);
    QCOMPARE(w->ST1->text(), QStringLiteral("TIME UP"));
    QCOMPARE(w->ST3->text(), bank::Kaitou(2, e));
    QCOMPARE(w->orderAt(4), e);
    f.fx.clock.advance(10000);
    QVERIFY(w->BtnNext->isEnabled());
    pupil::next(*f.w);
    QCOMPARE(w->ST1->text(), bank::Mondai(2, w->orderAt(1)));
    // Judged against the new category's multipliers; the old length stays.
    pupil::answer(*f.w, true);
    QCOMPARE(w->ST2->text(), QStringLiteral("○"));
    QCOMPARE(w->PB1->maximum(), 14);
}

// Makes six rows: each of the three events once with the cue files missing and once with the files
// there but playing made to fail.
void TstSelfStudyFlow::unplayableCue_data()
{
    QTest::addColumn<bool>("filesMissing");
    QTest::addColumn<QString>("event");
    for (bool missing : {true, false}) {
        const QByteArray how = missing ? "cue files missing, " : "device failing, ";
        for (const char *event : {"right", "wrong", "time-up"})
            QTest::newRow(how + event) << missing << QString::fromLatin1(event);
    }
}

// A sound that cannot be played is reported after the judgement or the
// time-up has done all its steps, so that the test goes on.
void TstSelfStudyFlow::unplayableCue()
{
    QFETCH(bool, filesMissing);
    QFETCH(QString, event);
    JishuFixture f("C",
                   filesMissing ? QStringList{QStringLiteral("MP1.wav"), QStringLiteral("MP2.wav")} : QStringList{});
    TF_Jishu *w = f.w;
    f.fx.audio.failPlays = !filesMissing;
    // Boxes that opened while the fixture was being built are skipped by this count, so only those
    // caused by the event are compared.
    const size_t boxesAtStart = f.fx.dialogs.boxes.size();
    pupil::reset(*f.w);
    pupil::next(*f.w);
    const int e = f.entry();
    if (event == QLatin1String("time-up"))
        f.fx.clock.advance(7000);
    else
        pupil::answer(*f.w, event == QLatin1String("right"));

    std::vector<Box> boxes(f.fx.dialogs.boxes.begin() + boxesAtStart, f.fx.dialogs.boxes.end());
    QCOMPARE(boxes.back().kind, Box::Error);
    QCOMPARE(boxes.back().text, errorbox::cueNotOpen);
    QCOMPARE(f.fx.audio.played(), QStringList());
    if (event == QLatin1String("right")) {
        QCOMPARE(boxes.size(), size_t(1));
        QCOMPARE(w->ST2->text(), QStringLiteral("○"));
        QCOMPARE(w->PB1->value(), 1);
        // Only the first four counters are compared, as the two for seconds have nothing to do
        // with the failed sound.
        QCOMPARE(f.counters().mid(0, 4), (QStringList{"1", "1", "0", "100"}));
        QVERIFY(w->BtnNext->isEnabled());
        QCOMPARE(w->focusWidget(), w->BtnNext);
        return;
    }
    // The memorise message came first, then the failure.
    QCOMPARE(boxes.size(), size_t(2));
    QCOMPARE(boxes.front().text, memorise);
    // The first counter is left out because it differs between the two kinds of miss: 1 after a
    // wrong answer, 0 after a time-up.
    QCOMPARE(f.counters().mid(1, 3), (QStringList{"0", "1", "0"}));
    QCOMPARE(w->position(), 0);
    QCOMPARE(w->orderAt(4), e);
    // The pause runs in full although the error box came after the memorise message, so Next
    // returns after the same 10 s as with a working sound.
    QCOMPARE(w->Timer2.interval(), 10000);
    f.fx.clock.advance(10000);
    QVERIFY(w->BtnNext->isEnabled());
    QCOMPARE(w->focusWidget(), w->BtnNext);
    pupil::next(*f.w);
    QCOMPARE(w->ST1->text(), bank::Mondai(0, w->orderAt(1)));
}

// Provides main() with the application object that widgets need. The moc output has to be included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstSelfStudyFlow)
#include "tst_selfstudy_flow.moc"
