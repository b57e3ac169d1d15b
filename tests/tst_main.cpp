/*
 * Runs the main window's drill over fake services and a virtual clock, and checks labels, focus,
 * timers, sounds and error boxes after each step. Every test builds its own Drill, which starts
 * the program and looks up the controls by name. A run then goes in a fixed order: set the length,
 * reset, press next for each prompt, and end in either a time-up or a clear. Expected prompts and
 * answers come from the question bank through the three lookup helpers, so no question text is
 * written into the tests.
 */
#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "logic/bank.h"
#include "platform/controls.h"
#include "platform/error.h"
#include "platform/sound/soundcue.h"
#include "shell/application.h"
#include "support/fakes.h"
#include "support/program.h"
#include "support/pupil.h"
#include "support/soundfailures.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <functional>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

// Both texts appear in ST1, the label that also shows the prompts, so the tests tell how a run
// ended by comparing that label's text.
const QString timeUpText = QStringLiteral("TIME UP");
const QString clearText = QStringLiteral("CLEAR!");

// The program started over fake services, with the main window's controls at
// hand; the pupil's steps are the pupil driver's.
struct Drill : StartedProgram
{
    // The hook goes to the base constructor, so the program is already started when the body below
    // runs. Changes to the sound files or the fake audio that start-up must meet belong in the
    // hook; made after construction they come too late.
    explicit Drill(const std::function<void(TestServices &)> &beforeStart = {})
        : StartedProgram(QByteArray("Z"), beforeStart)
    {
        // The program keeps ownership of the window; this pointer and the control pointers below
        // only borrow, and hold as long as the program does.
        w = app.F_Main.get();
        // findChild needs both the object name and the type to match and gives null otherwise, so
        // renaming a control or changing its class shows up in the check below.
        ST1 = w->findChild<QLabel *>(QStringLiteral("ST1"));
        ST2 = w->findChild<QLabel *>(QStringLiteral("ST2"));
        ST3 = w->findChild<QLabel *>(QStringLiteral("ST3"));
        PB1 = w->findChild<QProgressBar *>(QStringLiteral("PB1"));
        RG1 = w->findChild<RadioGroup *>(QStringLiteral("RG1"));
        UD1 = w->findChild<QScrollBar *>(QStringLiteral("UD1"));
        BtnReset = w->findChild<QPushButton *>(QStringLiteral("BtnReset"));
        BtnNext = w->findChild<QPushButton *>(QStringLiteral("BtnNext"));
        BtnJishu = w->findChild<QPushButton *>(QStringLiteral("BtnJishu"));
        BitBtn1 = w->findChild<QPushButton *>(QStringLiteral("BitBtn1"));
        // qFatal ends the whole test program. A QVERIFY here would only return from the
        // constructor and leave the test to go on with null pointers.
        if (!(ST1 && ST2 && ST3 && PB1 && RG1 && UD1 && BtnReset && BtnNext && BtnJishu && BitBtn1))
            qFatal("a control of the main window is missing");
    }

    // Waits until the window system has made the window active. Tests that send real key presses
    // do this first, since Tab and the arrow keys act on the active window's focus.
    bool activate() { return QTest::qWaitForWindowActive(w); }
    void advance(qint64 ms) { fx.clock.advance(ms); }
    // Asks the window for its own focus widget and not the application for its, so the answer also
    // holds while the window is not the active one.
    QWidget *focused() const { return w->focusWidget(); }
    // Counts the plays of the time-up cue since the program started. Reset does not clear the
    // count, so a test with an earlier time-up compares with a count it took before.
    int cuePlays() const { return fx.audio.count(RecordingAudio::Event::Play, QStringLiteral("MP0.wav")); }

    TF_Main *w = nullptr;
    QLabel *ST1 = nullptr;
    QLabel *ST2 = nullptr;
    QLabel *ST3 = nullptr;
    QProgressBar *PB1 = nullptr;
    RadioGroup *RG1 = nullptr;
    QScrollBar *UD1 = nullptr;
    QPushButton *BtnReset = nullptr;
    QPushButton *BtnNext = nullptr;
    QPushButton *BtnJishu = nullptr;
    QPushButton *BitBtn1 = nullptr;
};

// The entry numbers of a category that carry this prompt text.
QList<int> entriesWith(int category, const QString &prompt)
{
    // Entries are numbered from 1 to entryCount inclusive and some may be empty, so those are
    // skipped. More than one result means that the text alone does not tell which entry was drawn.
    QList<int> found;
    for (int n = 1; n <= bank::entryCount; ++n)
        if (bank::isNonEmpty(category, n) && bank::Mondai(category, n) == prompt)
            found << n;
    return found;
}

QSet<QString> promptsOf(int category)
{
    // Texts shared by several entries count once here, so the size can be smaller than the number
    // of filled entries. The variety check in promptsNeverRepeatOrComeEmpty relies on this.
    QSet<QString> texts;
    for (int n = 1; n <= bank::entryCount; ++n)
        if (bank::isNonEmpty(category, n))
            texts.insert(bank::Mondai(category, n));
    return texts;
}

// A prompt shows the answer of its own text at a time-up: the entries that
// share a text share the answer too.
QString answerOf(int category, const QString &prompt)
{
    // Any entry with the text will do, so the first is taken. An unknown prompt gives an empty
    // answer, which avoids calling first() on an empty list.
    const QList<int> entries = entriesWith(category, prompt);
    return entries.isEmpty() ? QString() : bank::Kaitou(category, entries.first());
}

} // namespace

// Each slot whose name ends in _data fills the table for the slot without that ending, and Qt Test
// runs the latter once per row. A new table needs exactly this naming to be found.
class TstMain : public QObject
{
    Q_OBJECT
private slots:
    void startingState();
    void layout_data();
    void layout();
    void tabOrder();
    void lengthScrollBar_data();
    void lengthScrollBar();
    void timeUp_data();
    void timeUp();
    void clear_data();
    void clear();
    void promptsNeverRepeatOrComeEmpty_data();
    void promptsNeverRepeatOrComeEmpty();
    void resetEmptiesTheLastPrompt();
    void lengthChangeDuringARun();
    void reset_data();
    void reset();
    void categoryChangeDuringAPrompt_data();
    void categoryChangeDuringAPrompt();
    void sameCategoryAgainDoesNothing();
    void wholeRunFromTheKeyboard_data();
    void wholeRunFromTheKeyboard();
    void cueThatCannotPlay_data();
    void cueThatCannotPlay();
};

// The drill's controls as start-up leaves them. Which windows start-up shows,
// their frame and the cues it opens belong to tst_startup.
void TstMain::startingState()
{
    Drill d;
    QVERIFY(d.activate());
    QVERIFY(d.ST1->text().isEmpty());
    QVERIFY(d.ST3->text().isEmpty());
    QCOMPARE(d.ST2->text(), QStringLiteral("20"));
    QCOMPARE(d.UD1->value(), 20);
    QCOMPARE(d.UD1->minimum(), 10);
    QCOMPARE(d.UD1->maximum(), 80);
    // 100 is only the value before any run; the first reset replaces it with the chosen length.
    QCOMPARE(d.PB1->value(), 0);
    QCOMPARE(d.PB1->maximum(), 100);
    QCOMPARE(d.RG1->itemIndex(), 0);
    QStringList categories;
    for (int i = 0; i < d.RG1->count(); ++i)
        categories << d.RG1->button(i)->text();
    QCOMPARE(categories,
             (QStringList{QStringLiteral("重さ長さ"), QStringLiteral("面積"), QStringLiteral("体積"),
                          QStringLiteral("水の重さ")}));
    QVERIFY(!d.BtnNext->isEnabled());
    QVERIFY(d.BtnReset->isEnabled());
    QVERIFY(d.BtnJishu->isEnabled());
    QVERIFY(d.BitBtn1->isEnabled());
    QCOMPARE(d.focused(), d.UD1);
    // Entries start at 1, so 0 means that nothing has been drawn yet.
    QCOMPARE(d.w->bangou(), 0);
    // Nothing moves before the first press of 次.
    d.advance(60000);
    QVERIFY(d.ST1->text().isEmpty());
    QCOMPARE(d.cuePlays(), 0);
}

void TstMain::layout_data()
{
    // Places are x, y, width and height within the parent. The text column is compared only for
    // labels and buttons, so for PB1, RG1 and UD1 the empty text in the row is not checked.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    const QString pGothic = fontname::msPGothic;
    QTest::newRow("Label1") << "Label1" << QRect(8, 272, 51, 16) << QStringLiteral("問題数") << fontname::msGothic << 16
                            << true << false;
    QTest::newRow("ST1") << "ST1" << QRect(0, 0, 632, 169) << QString() << fontname::timesNewRoman << 144 << true
                         << true;
    QTest::newRow("ST2") << "ST2" << QRect(64, 264, 41, 33) << QStringLiteral("20") << pGothic << 32 << false << false;
    QTest::newRow("ST3") << "ST3" << QRect(0, 168, 633, 89) << QString() << fontname::timesNewRoman << 75 << true
                         << true;
    QTest::newRow("PB1") << "PB1" << QRect(216, 264, 409, 33) << QString() << pGothic << 12 << false << false;
    QTest::newRow("RG1") << "RG1" << QRect(8, 296, 193, 65) << QString() << pGothic << 16 << true << false;
    QTest::newRow("UD1") << "UD1" << QRect(112, 264, 89, 33) << QString() << pGothic << 12 << false << false;
    QTest::newRow("BtnReset") << "BtnReset" << QRect(216, 304, 97, 57) << QStringLiteral("リセット") << pGothic << 16
                              << true << false;
    QTest::newRow("BtnNext") << "BtnNext" << QRect(320, 304, 97, 57) << QStringLiteral("次") << pGothic << 16 << true
                             << false;
    QTest::newRow("BtnJishu") << "BtnJishu" << QRect(424, 304, 97, 57) << QStringLiteral("自習") << pGothic << 16
                              << true << false;
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(528, 304, 97, 57) << QStringLiteral("閉じる(&C)") << pGothic << 16
                             << true << false;
}

void TstMain::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    Drill d;
    auto *control = d.w->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
    // Equal minimum and maximum sizes mean that the control is fixed and cannot stretch with the
    // font or the window.
    QCOMPARE(control->minimumSize(), place.size());
    QCOMPARE(control->maximumSize(), place.size());
    if (auto *label = qobject_cast<QLabel *>(control))
        QCOMPARE(label->text(), text);
    if (auto *button = qobject_cast<QPushButton *>(control))
        QCOMPARE(button->text(), text);
    // The layout's family as this machine draws it.
    QCOMPARE(control->font().family(), drawnFamily(family));
    QCOMPARE(control->font().pixelSize(), pixels);
    QCOMPARE(control->font().bold(), bold);
    QCOMPARE(control->font().italic(), italic);
    // Picks out ST1, ST2 and ST3. They must have a white ground and stay out of the focus chain,
    // or the Tab order tested below would gain extra stops.
    if (name.startsWith(QLatin1String("ST"))) {
        QCOMPARE(control->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(control->focusPolicy(), Qt::NoFocus);
    }
}

// Tab goes UD1, the category group, リセット, (次 while enabled), 自習, 閉じる.
void TstMain::tabOrder()
{
    Drill d;
    QVERIFY(d.activate());
    // The list ends where it began, so the five Tab presses also prove that the chain closes.
    // BtnNext is absent because it is disabled before the first reset.
    const QList<QWidget *> idle{d.UD1, d.RG1->button(0), d.BtnReset, d.BtnJishu, d.BitBtn1, d.UD1};
    QList<QWidget *> seen{d.focused()};
    for (int i = 1; i < idle.size(); ++i) {
        pupil::key(d.w, Qt::Key_Tab);
        seen << d.focused();
    }
    QCOMPARE(seen, idle);

    pupil::chooseCategory(*d.w, 2);
    pupil::reset(*d.w);
    QCOMPARE(d.focused(), d.BtnNext);
    // A radio group has one Tab stop, at its checked button. Category 2 was chosen above, so the
    // stop is button 2 here, where the idle round had button 0. Reset has put the focus on
    // BtnNext, so this round starts and ends there.
    const QList<QWidget *> running{d.BtnNext, d.BtnJishu, d.BitBtn1, d.UD1, d.RG1->button(2), d.BtnReset, d.BtnNext};
    seen = {d.focused()};
    for (int i = 1; i < running.size(); ++i) {
        pupil::key(d.w, Qt::Key_Tab);
        seen << d.focused();
    }
    QCOMPARE(seen, running);
}

void TstMain::lengthScrollBar_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("shown");
    QTest::newRow("down to the least") << 20 << Qt::Key_Left << 10 << "10";
    // Thirteen steps down from 20 would give 7, so the value has to stop at the minimum of 10.
    QTest::newRow("not below the least") << 20 << Qt::Key_Left << 13 << "10";
    QTest::newRow("one step up") << 20 << Qt::Key_Right << 1 << "21";
    // Five steps up from 78 would give 83, so the value has to stop at the maximum of 80.
    QTest::newRow("not above the most") << 78 << Qt::Key_Right << 5 << "80";
    // Page Up lowers the value and Page Down raises it, each by one and not by a larger page.
    QTest::newRow("page step is one") << 20 << Qt::Key_PageUp << 1 << "19";
    QTest::newRow("page down") << 20 << Qt::Key_PageDown << 2 << "22";
    QTest::newRow("up arrow lowers") << 20 << Qt::Key_Up << 1 << "19";
}

void TstMain::lengthScrollBar()
{
    QFETCH(int, from);
    QFETCH(Qt::Key, key);
    QFETCH(int, presses);
    QFETCH(QString, shown);
    Drill d;
    QVERIFY(d.activate());
    // Sets the start value directly; the label must follow this as it follows the keys.
    d.UD1->setValue(from);
    QCOMPARE(d.ST2->text(), QString::number(from));
    QCOMPARE(d.focused(), d.UD1);
    for (int i = 0; i < presses; ++i)
        pupil::key(d.w, key);
    QCOMPARE(d.ST2->text(), shown);
    QCOMPARE(d.UD1->value(), shown.toInt());
    // The length takes effect at Reset.
    QCOMPARE(d.PB1->maximum(), 100);
    pupil::reset(*d.w);
    QCOMPARE(d.PB1->maximum(), shown.toInt());
}

void TstMain::timeUp_data()
{
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("gapMs");
    QTest::newRow("after the first prompt") << 1 << 0;
    QTest::newRow("in the middle of a run") << 5 << 4000;
    // Six presses 9999 ms apart cover 49995 ms without a time-up, which is possible only if each
    // press starts the ten seconds anew.
    QTest::newRow("presses just before the limit") << 6 << 9999;
    // Ten presses use up the whole length, yet the last prompt still has its own limit and can end
    // in a time-up instead of a clear.
    QTest::newRow("after the last prompt") << 10 << 9000;
}

void TstMain::timeUp()
{
    QFETCH(int, presses);
    QFETCH(int, gapMs);
    Drill d;
    // The length has to be set before the reset, because reset is what takes it over into the run.
    d.UD1->setValue(10);
    pupil::reset(*d.w);
    for (int i = 0; i < presses; ++i) {
        if (i > 0)
            d.advance(gapMs);
        QVERIFY2(d.ST1->text() != timeUpText, "time-up before its ten seconds");
        pupil::next(*d.w);
    }
    const QString prompt = d.ST1->text();
    QVERIFY(promptsOf(0).contains(prompt));
    QCOMPARE(d.PB1->value(), presses);

    // Stops one millisecond short of the limit, so that together with the single millisecond below
    // the time-up is pinned to exactly 10000 ms after the last press.
    d.advance(9999);
    QCOMPARE(d.ST1->text(), prompt);
    QVERIFY(d.ST3->text().isEmpty());
    QCOMPARE(d.cuePlays(), 0);
    QVERIFY(d.BtnNext->isEnabled());

    d.advance(1);
    QCOMPARE(d.ST1->text(), timeUpText);
    QCOMPARE(d.ST3->text(), answerOf(0, prompt));
    // The answer is checked twice: by the prompt's text above and by the drawn entry's number
    // here. Both must agree, so the number still has to name the prompt that ran out.
    QCOMPARE(d.ST3->text(), bank::Kaitou(0, d.w->bangou()));
    QCOMPARE(d.cuePlays(), 1);
    QCOMPARE(d.focused(), d.BtnReset);
    QVERIFY(!d.BtnNext->isEnabled());
    QCOMPARE(d.fx.clock.runningTimers(), 0);
    QCOMPARE(d.PB1->value(), presses);
    // One beep for each accepted press. The time-up itself adds a cue but no beep.
    QCOMPARE(d.fx.audio.beeps(), presses);

    // Exactly one time-up, and 次 takes no more presses.
    pupil::next(*d.w);
    // Sixty seconds is six times the limit, so a timer that was left running or that repeats would
    // raise the cue count here.
    d.advance(60000);
    QCOMPARE(d.cuePlays(), 1);
    QCOMPARE(d.ST1->text(), timeUpText);
    QCOMPARE(d.fx.audio.beeps(), presses);
    QCOMPARE(d.PB1->value(), presses);
    QVERIFY(d.fx.dialogs.boxes.empty());
}

void TstMain::clear_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("gapMs");
    QTest::newRow("shortest run") << 10 << 9999;
    QTest::newRow("length at start") << 20 << 3000;
    QTest::newRow("longest run") << 80 << 1;
}

void TstMain::clear()
{
    QFETCH(int, length);
    QFETCH(int, gapMs);
    Drill d;
    QVERIFY(d.activate());
    d.UD1->setValue(length);
    pupil::reset(*d.w);
    // Each press fills the bar by one, but a full bar is not yet a clear. With a length of 10 the
    // tenth press shows the last prompt, and the eleventh, after the loop, shows the clear text.
    for (int i = 0; i < length; ++i) {
        pupil::next(*d.w);
        QCOMPARE(d.PB1->value(), i + 1);
        d.advance(gapMs);
    }
    QCOMPARE(d.PB1->value(), d.PB1->maximum());
    QVERIFY(d.ST1->text() != clearText);
    pupil::next(*d.w);
    QCOMPARE(d.ST1->text(), clearText);
    QVERIFY(!d.BtnNext->isEnabled());
    // BtnNext has just been disabled and cannot keep the focus, so it moves to the checked
    // category button.
    QCOMPARE(d.focused(), d.RG1->button(0));
    // The press that clears the run beeps too: 11 beeps for a length of 10, while the bar stays at
    // 10.
    QCOMPARE(d.fx.audio.beeps(), length + 1);
    QCOMPARE(d.PB1->value(), length);
    QCOMPARE(d.fx.clock.runningTimers(), 0);

    d.advance(60000);
    QCOMPARE(d.ST1->text(), clearText);
    QVERIFY(d.ST3->text().isEmpty());
    QCOMPARE(d.cuePlays(), 0);
}

void TstMain::promptsNeverRepeatOrComeEmpty_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("gapMs");
    // Gaps must stay below the ten-second limit, or a time-up would break the run; 7919 ms is the
    // longest used.
    for (int c = 0; c < bank::categoryCount; ++c) {
        // The same millisecond at every press gives the same seed every time,
        // so the first draw keeps hitting the prompt on show.
        QTest::addRow("category %d, same millisecond", c) << c << 0;
        QTest::addRow("category %d, 1 ms apart", c) << c << 1;
        QTest::addRow("category %d, 7919 ms apart", c) << c << 7919;
    }
}

void TstMain::promptsNeverRepeatOrComeEmpty()
{
    QFETCH(int, category);
    QFETCH(int, gapMs);
    Drill d;
    if (category != 0)
        pupil::chooseCategory(*d.w, category);
    QCOMPARE(d.RG1->itemIndex(), category);
    const QSet<QString> valid = promptsOf(category);
    QSet<QString> seen;
    QString previous;
    for (int run = 0; run < 3; ++run) {
        d.UD1->setValue(80);
        pupil::reset(*d.w);
        for (int i = 0; i < 80; ++i) {
            pupil::next(*d.w);
            const QString prompt = d.ST1->text();
            QVERIFY2(valid.contains(prompt),
                     qPrintable(QStringLiteral("press %1 showed \"%2\"").arg(i + 1).arg(prompt)));
            // The first prompt of a run is left out, because previous still holds the last prompt
            // of the run before and a repeat across a reset is allowed.
            if (i > 0)
                QVERIFY2(prompt != previous, qPrintable(QStringLiteral("\"%1\" twice in a row").arg(prompt)));
            QCOMPARE(bank::Mondai(category, d.w->bangou()), prompt);
            previous = prompt;
            seen.insert(prompt);
            d.advance(gapMs);
        }
        pupil::next(*d.w);
        QCOMPARE(d.ST1->text(), clearText);
        // Moves the clock between runs so that in the rows with no gap the next run draws from
        // another seed.
        d.advance(1000);
    }
    // A draw stuck on a few entries would show far fewer texts. (At the same
    // millisecond every press draws from the same seed, so there are few.)
    if (gapMs > 0)
        QVERIFY2(seen.size() >= valid.size() / 2, qPrintable(QString::number(seen.size())));
}

// The draw is seeded from the time of day; Reset forgets the prompt on show,
// so the first prompt of a run may be the last one of the run before.
void TstMain::resetEmptiesTheLastPrompt()
{
    Drill d;
    pupil::reset(*d.w);
    const qint64 timeOfDay = d.fx.clock.msecsSinceMidnight();
    pupil::next(*d.w);
    const QString first = d.ST1->text();
    QVERIFY(!first.isEmpty());

    // This reset must come before the long wait. It stops the open prompt's limit, which would
    // otherwise end in a time-up during the day that follows.
    pupil::reset(*d.w);
    // Exactly one day, 86400000 ms, brings back the same time of day and so the same seed. If the
    // old prompt were still remembered, the draw would have to avoid it, so getting the same text
    // proves it was forgotten.
    d.advance(24 * 3600 * 1000);
    QCOMPARE(d.fx.clock.msecsSinceMidnight(), timeOfDay);
    pupil::next(*d.w);
    QCOMPARE(d.ST1->text(), first);
    QCOMPARE(d.PB1->value(), 1);
}

void TstMain::lengthChangeDuringARun()
{
    Drill d;
    pupil::reset(*d.w);
    for (int i = 0; i < 3; ++i)
        pupil::next(*d.w);
    d.UD1->setValue(10);
    QCOMPARE(d.ST2->text(), QStringLiteral("10"));
    // The label follows the scroll bar at once, but the run keeps the length of 20 that it was
    // started with.
    QCOMPARE(d.PB1->maximum(), 20);
    QVERIFY(d.BtnNext->isEnabled());
    // Three prompts are already shown, so 17 more presses bring the bar to 20. None of them may
    // clear the run, not even past the new length of 10.
    for (int i = 3; i < 20; ++i) {
        d.advance(500);
        pupil::next(*d.w);
        QVERIFY(d.ST1->text() != clearText);
    }
    QCOMPARE(d.PB1->value(), 20);
    pupil::next(*d.w);
    QCOMPARE(d.ST1->text(), clearText);

    pupil::reset(*d.w);
    QCOMPARE(d.PB1->maximum(), 10);
    QCOMPARE(d.PB1->value(), 0);
}

void TstMain::reset_data()
{
    QTest::addColumn<bool>("afterTimeUp");
    QTest::newRow("in the middle of a run") << false;
    QTest::newRow("after TIME UP") << true;
}

void TstMain::reset()
{
    QFETCH(bool, afterTimeUp);
    Drill d;
    QVERIFY(d.activate());
    pupil::reset(*d.w);
    // Leaves the third prompt open for 5 seconds, so another 5 seconds bring it exactly to its
    // limit.
    for (int i = 0; i < 3; ++i) {
        pupil::next(*d.w);
        d.advance(5000);
    }
    if (afterTimeUp) {
        d.advance(5000);
        QCOMPARE(d.ST1->text(), timeUpText);
        QVERIFY(!d.ST3->text().isEmpty());
    }
    // Is 0 or 1 depending on the row; the check after the long wait only asks that no play is
    // added.
    const int plays = d.cuePlays();
    d.UD1->setValue(30);
    // In the row without a time-up the prompt has now been open for 9 seconds. The reset comes one
    // second before the limit, and the 60 seconds below would show a timer it had left running.
    d.advance(4000);
    pupil::reset(*d.w);
    QVERIFY(d.ST1->text().isEmpty());
    QVERIFY(d.ST3->text().isEmpty());
    QCOMPARE(d.PB1->maximum(), 30);
    QCOMPARE(d.PB1->value(), 0);
    QVERIFY(d.BtnNext->isEnabled());
    QCOMPARE(d.focused(), d.BtnNext);
    QCOMPARE(d.fx.clock.runningTimers(), 0);

    // Nothing happens until 次.
    d.advance(60000);
    QVERIFY(d.ST1->text().isEmpty());
    QCOMPARE(d.cuePlays(), plays);
    pupil::next(*d.w);
    QCOMPARE(d.PB1->value(), 1);
    QVERIFY(!d.ST1->text().isEmpty());
}

void TstMain::categoryChangeDuringAPrompt_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // True when the number of the drawn entry is empty in the new category, which makes the answer
    // shown at the time-up empty as well.
    QTest::addColumn<bool>("emptyEntry");
    QTest::newRow("weight and length to area") << 0 << 1 << false;
    QTest::newRow("weight and length to water") << 0 << 3 << false;
    QTest::newRow("area to volume") << 1 << 2 << false;
    QTest::newRow("volume to weight and length, empty entry") << 2 << 0 << true;
    QTest::newRow("volume to water, empty entry") << 2 << 3 << true;
}

void TstMain::categoryChangeDuringAPrompt()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, emptyEntry);
    Drill d;
    if (from != 0)
        pupil::chooseCategory(*d.w, from);
    // The longest run gives the search below up to 80 prompts in which to find a fitting entry.
    d.UD1->setValue(80);
    pupil::reset(*d.w);
    // Press on until the prompt on show names its entry without doubt and
    // that entry of the new category is empty or not, as the row asks.
    int entry = 0;
    for (int i = 0; i < 80 && entry == 0; ++i) {
        d.advance(1000);
        pupil::next(*d.w);
        const QList<int> entries = entriesWith(from, d.ST1->text());
        // Exactly one entry may carry the text, or the expected answer would be uncertain. The
        // unequal sign reads as "filled is the opposite of emptyEntry": with emptyEntry true, an
        // entry that is not filled gives false != true and is taken.
        if (entries.size() == 1 && bank::isNonEmpty(to, entries.first()) != emptyEntry)
            entry = entries.first();
    }
    QVERIFY(entry != 0);
    const QString prompt = d.ST1->text();
    // The clock has not moved since the last press, so this is the moment when the prompt's ten
    // seconds began.
    const qint64 pressedAt = d.fx.clock.now();

    d.advance(3000);
    pupil::chooseCategory(*d.w, to);
    QCOMPARE(d.RG1->itemIndex(), to);
    QVERIFY(!d.BtnNext->isEnabled());
    QCOMPARE(d.ST1->text(), prompt);
    // Choosing the old category back does not give 次 back.
    pupil::chooseCategory(*d.w, from);
    pupil::chooseCategory(*d.w, to);
    QVERIFY(!d.BtnNext->isEnabled());

    // Counts from the press and not from the category change 3 seconds later. The limit must run
    // out at 10000 ms after the press, so changing the category neither stops nor restarts it.
    d.fx.clock.advanceTo(pressedAt + 9999);
    QCOMPARE(d.ST1->text(), prompt);
    d.advance(1);
    QCOMPARE(d.ST1->text(), timeUpText);
    // The answer is looked up at the time-up, with the category chosen by then and the entry
    // number drawn before the change.
    QCOMPARE(d.ST3->text(), bank::Kaitou(to, entry));
    QCOMPARE(d.ST3->text().isEmpty(), emptyEntry);
    QCOMPARE(d.cuePlays(), 1);
    d.advance(60000);
    QCOMPARE(d.cuePlays(), 1);
}

void TstMain::sameCategoryAgainDoesNothing()
{
    Drill d;
    pupil::chooseCategory(*d.w, 1);
    pupil::reset(*d.w);
    pupil::next(*d.w);
    // Choosing the category that is already set is no change, so BtnNext stays enabled and the
    // next press counts as the second prompt of the same run.
    pupil::chooseCategory(*d.w, 1);
    QCOMPARE(d.RG1->itemIndex(), 1);
    QVERIFY(d.BtnNext->isEnabled());
    d.advance(9000);
    pupil::next(*d.w);
    QCOMPARE(d.PB1->value(), 2);
    QVERIFY(promptsOf(1).contains(d.ST1->text()));
}

void TstMain::wholeRunFromTheKeyboard_data()
{
    QTest::addColumn<Qt::Key>("press");
    QTest::newRow("Space") << Qt::Key_Space;
    QTest::newRow("Enter") << Qt::Key_Return;
}

void TstMain::wholeRunFromTheKeyboard()
{
    QFETCH(Qt::Key, press);
    Drill d;
    QVERIFY(d.activate());
    QCOMPARE(d.focused(), d.UD1);
    for (int i = 0; i < 10; ++i)
        pupil::key(d.w, Qt::Key_Left);
    QCOMPARE(d.ST2->text(), QStringLiteral("10"));
    // Two Tabs go from the scroll bar over the category group to BtnReset.
    pupil::key(d.w, Qt::Key_Tab);
    pupil::key(d.w, Qt::Key_Tab);
    QCOMPARE(d.focused(), d.BtnReset);
    pupil::key(d.w, press);
    QCOMPARE(d.focused(), d.BtnNext);
    QCOMPARE(d.PB1->maximum(), 10);
    QString previous;
    for (int i = 0; i < 10; ++i) {
        pupil::key(d.w, press);
        QCOMPARE(d.PB1->value(), i + 1);
        // previous starts empty, so the first round also proves that a prompt is on show.
        QVERIFY(d.ST1->text() != previous);
        previous = d.ST1->text();
        d.advance(2500);
    }
    pupil::key(d.w, press);
    QCOMPARE(d.ST1->text(), clearText);
    QCOMPARE(d.focused(), d.RG1->button(0));
    QCOMPARE(d.fx.audio.beeps(), 11);
    // The arrow keys move the category from here, which locks 次 until Reset.
    pupil::key(d.w, Qt::Key_Down);
    QCOMPARE(d.RG1->itemIndex(), 1);
    QVERIFY(!d.BtnNext->isEnabled());
}

void TstMain::cueThatCannotPlay_data()
{
    // failure is the error text expected at start-up, empty when no box should appear. wavContent,
    // unless empty, is written as the sound file. failPlays lets the file open but makes playing
    // fail, so that trouble first shows at the time-up.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QByteArray>("wavContent");
    QTest::addColumn<QString>(
        "inPlace"); // what is there by the name instead of the file: "", "nothing", "folder", "pipe"
    QTest::addColumn<bool>("failPlays");
    QTest::newRow("MP0.wav missing") << errorbox::fileNotFound << QByteArray() << "nothing" << false;
    QTest::newRow("MP0.wav no WAV") << errorbox::badFile << QByteArray("not a sound") << "" << false;
    QTest::newRow("MP0.wav RIFF but no WAVE") << errorbox::badFile << QByteArray("RIFF....AVI ") << "" << false;
    QTest::newRow("MP0.wav a folder") << errorbox::fileNotFound << QByteArray() << "folder" << false;
    // Opening it would wait for a writer that never comes: no window at all,
    // and every later start turned away as a second copy.
    QTest::newRow("MP0.wav a named pipe") << errorbox::fileNotFound << QByteArray() << "pipe" << false;
    QTest::newRow("device stops playing") << QString() << QByteArray() << "" << true;
}

// A sound file that cannot be opened is reported while the main window is
// being created, before the other windows exist; start-up goes on. Every
// time-up ends its run, sound or not; a sound that cannot play is reported
// once for that time-up.
void TstMain::cueThatCannotPlay()
{
    QFETCH(QString, failure);
    QFETCH(QByteArray, wavContent);
    QFETCH(QString, inPlace);
    QFETCH(bool, failPlays);
#if !defined(Q_OS_UNIX)
    if (inPlace == QLatin1String("pipe"))
        QSKIP("Windows has no named pipes in its file system");
#endif
    // Starts as true so that the check below fails if the box never opened and the callback never
    // ran.
    bool jishuExistedWhileOpen = true;
    // The hook runs inside Drill's constructor. The files, the fake audio and the box callback are
    // therefore in place before the main window is created and opens its cue.
    Drill d([&](TestServices &fx) {
        const QString wav = QStringLiteral("MP0.wav");
        // The real file has to go first, because neither a folder nor a pipe can be made under a
        // name that is taken.
        if (!inPlace.isEmpty())
            fx.removeFile(wav);
        if (inPlace == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(fx.path(wav)));
#if defined(Q_OS_UNIX)
        if (inPlace == QLatin1String("pipe"))
            QVERIFY(::mkfifo(QFile::encodeName(fx.path(wav)).constData(), 0644) == 0);
#endif
        if (!wavContent.isEmpty())
            fx.writeFile(QStringLiteral("MP0.wav"), wavContent);
        fx.audio.failPlays = failPlays;
        // Set only when start-up should show a box. Otherwise the callback would stay waiting for
        // a later box.
        if (!failure.isEmpty())
            fx.dialogs.whileNextBoxOpen([&](const Box &) {
                const QWidgetList windows = QApplication::topLevelWidgets();
                // Searches all top-level widgets, hidden ones included, so a test window that was
                // created but not yet shown would be found as well.
                jishuExistedWhileOpen = std::any_of(windows.begin(), windows.end(),
                                                    [](QWidget *w) { return dynamic_cast<TF_Jishu *>(w) != nullptr; });
            });
    });
    QCOMPARE(d.fx.dialogs.errors(), failure.isEmpty() ? QStringList() : QStringList{failure});
    // Later checks count from here, so the same code serves rows with and without a box at
    // start-up.
    const int startBoxes = static_cast<int>(d.fx.dialogs.boxes.size());
    QCOMPARE(startBoxes, failure.isEmpty() ? 0 : 1);
    if (!failure.isEmpty()) {
        QCOMPARE(d.fx.dialogs.boxes.front().caption, QStringLiteral("ノルミト変換"));
        QVERIFY(!jishuExistedWhileOpen);
    }
    QVERIFY(d.w->isVisible());
    QVERIFY(d.app.F_Jishu && d.app.F_Toroku);
    QVERIFY(d.jishu().isHidden());
    QVERIFY(d.toroku().isHidden());
    // One cue that fails to open must not keep the other two from opening. With failPlays all
    // three are open, since only playing fails.
    QCOMPARE(d.fx.audio.openFiles(),
             failPlays ? (QStringList{QStringLiteral("MP0.wav"), QStringLiteral("MP1.wav"), QStringLiteral("MP2.wav")})
                       : (QStringList{QStringLiteral("MP1.wav"), QStringLiteral("MP2.wav")}));
    QCOMPARE(d.fx.clock.runningTimers(), 0);

    pupil::reset(*d.w);
    pupil::next(*d.w);
    const QString prompt = d.ST1->text();
    QVERIFY(promptsOf(0).contains(prompt));
    // Becomes true only if the callback runs and finds every condition met, so a box that never
    // opens fails the test too.
    bool checkedWhileOpen = false;
    d.fx.dialogs.whileNextBoxOpen([&](const Box &) {
        // By the time the failure is shown the time-up has done all its steps.
        checkedWhileOpen = d.ST1->text() == timeUpText && d.ST3->text() == answerOf(0, prompt)
            && d.focused() == d.BtnReset && !d.BtnNext->isEnabled() && d.fx.clock.runningTimers() == 0;
        // Lets time pass while the box is still open; a limit still running would then cause a
        // second time-up and a further box.
        d.advance(30000);
    });
    d.advance(10000);
    QVERIFY(checkedWhileOpen);
    QCOMPARE(d.fx.dialogs.boxes.size(), std::size_t(startBoxes + 1));
    QCOMPARE(d.fx.dialogs.boxes.back().kind, Box::Error);
    QCOMPARE(d.fx.dialogs.boxes.back().text, errorbox::cueNotOpen);
    // Only the 10000 ms above had passed since the start, so the box opened at the moment of the
    // time-up.
    QCOMPARE(d.fx.dialogs.boxes.back().openedAt, qint64(10000));

    d.advance(60000);
    QCOMPARE(d.fx.dialogs.boxes.size(), std::size_t(startBoxes + 1));
    QCOMPARE(d.ST1->text(), timeUpText);

    // The drill goes on.
    pupil::reset(*d.w);
    pupil::next(*d.w);
    QVERIFY(promptsOf(0).contains(d.ST1->text()));
    QCOMPARE(d.PB1->value(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstMain)
#include "tst_main.moc"
