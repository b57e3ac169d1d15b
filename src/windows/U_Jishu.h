#pragma once

#include "platform/controls.h"
#include "platform/checked.h"
#include "platform/form.h"
#include "platform/sound/soundcue.h"
#include "platform/timer.h"
#include "logic/selfstudy.h"

#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>

#include <random>

// The self-study window and its test.
class TF_Jishu : public Form
{
    Q_OBJECT
public:
    explicit TF_Jishu(Services &services);

    void FormCreate();

    // The entry number at a position of the order (for tests and tools that
    // need to know which prompt is on show).
    qint32 orderAt(int position) const { return Junban[position]; }
    int position() const { return Ichi; }
    // The tallies of the test under way, which the counter labels must match.
    qint32 seikaiSu() const { return SeikaiSu; }
    qint32 gotouSu() const { return GotouSu; }

signals:
    // 終了 stopped the timers, closed the cues and hid this window: the pupil goes back to the drill.
    void finished();

protected:
    void onShowing() override { FormShow(); }
    // The window has no close box; should a close request still come, it
    // ends the visit as Finish does instead of hiding the window with its
    // timers running and no other window on screen.
    void onCloseRequest() override { BtnCloseClick(); }

private:
    // Window handlers.
    void FormShow();
    void LB1Click();
    void LB2Click();
    void RG1Click();
    void BtnCloseClick();

    // The test.
    void Init();
    void BtnResetClick();
    void BtnNextClick();
    void BtnHanteiClick();
    void Timer1Timer();
    void Timer2Timer();
    void Fuseikai();

    void build();
    // One row of the statistics panel: title label, value box, value label and
    // (for three rows) unit label.
    struct ValueRow
    {
        QLabel *title;
        QFrame *box;
        QLabel *value;
        QLabel *unit;
    };
    ValueRow addValueRow(int row, const QString &title, const QString &titleName, const QString &boxName,
                         const QString &valueName, const QString &unit, const QString &unitName, int unitLeft);
    int category() const { return RG1->itemIndex(); }
    void rateUpdate();
    // Nothing is said for a text the screen does not show.
    void announce(const QString &text, Announcer::Politeness politeness)
    {
        if (!text.isEmpty())
            services().announcer->announce(text, politeness);
    }
    void announcePick(const ListBox *list);
    void countUp(QLabel *label);
    // Plays a cue; a failure is held and reported once the handler's steps are done.
    void playCue(SoundCue &cue)
    {
        m_cueFailure.run([&cue] { cue.play(); });
    }

public:
    // At the top left: the prompt ("t>kg"); "TIME UP" when the seven seconds
    // run out; "CLEAR!" or "AGAIN!" after the last prompt of the test.
    StaticText *ST1 = nullptr;
    // Beside the lists: the mark of the last judgement, ○ or ×; the
    // registered student letter while the window opens.
    StaticText *ST2 = nullptr;
    // Under the prompt: its answer ("1t=1000kg"), shown after a judgement or
    // a time-up.
    StaticText *ST3 = nullptr;

    // The navy panel at the top right holding the six counters below. Each
    // counter is a title label, a white box (Panel…) and the value label in
    // it, and for the last three a unit label.
    QFrame *Panel4 = nullptr;
    QLabel *Label4 = nullptr; // 問題数, the title of LblMondaisu
    QFrame *Panel8 = nullptr; // the box of LblMondaisu
    QLabel *LblMondaisu = nullptr; // the judgements made in this test (presses of 判定)
    QLabel *Label1 = nullptr; // 正解数, the title of LblSeikai
    QFrame *Panel5 = nullptr; // the box of LblSeikai
    QLabel *LblSeikai = nullptr; // the right answers
    QLabel *Label2 = nullptr; // 誤答数, the title of LblMachigai
    QFrame *Panel6 = nullptr; // the box of LblMachigai
    QLabel *LblMachigai = nullptr; // the misses: wrong answers and time-ups
    QLabel *Label3 = nullptr; // 正解率, the title of LblSeikairitu
    QFrame *Panel7 = nullptr; // the box of LblSeikairitu
    QLabel *LblSeikairitu = nullptr; // right answers in percent of right answers and misses
    QLabel *Label11 = nullptr; // ％ after LblSeikairitu
    QLabel *Label5 = nullptr; // 残り時間, the title of LblNokoriJikan
    QFrame *Panel9 = nullptr; // the box of LblNokoriJikan
    QLabel *LblNokoriJikan = nullptr; // the seconds left of the prompt's seven (Nokori)
    QLabel *Label12 = nullptr; // 秒 after LblNokoriJikan
    QLabel *Label6 = nullptr; // 合計時間, the title of LblGoukeiJikan
    QFrame *Panel1 = nullptr; // the box of LblGoukeiJikan
    QLabel *LblGoukeiJikan = nullptr; // the seconds of countdown used in the whole test (Goukei)
    QLabel *Label9 = nullptr; // 秒 after LblGoukeiJikan

    // The left multiplier list (1, 10, … 1000000): the number in front of the
    // prompt's first unit. Picking any number but 1 sets LB2 back to 1.
    ListBox *LB1 = nullptr;
    // The arrow ⇒ between the two lists.
    QLabel *Label7 = nullptr;
    // The right multiplier list: the number in front of the second unit.
    // Picking any number but 1 sets LB1 back to 1.
    ListBox *LB2 = nullptr;
    // The right answers so far, out of the test's length.
    QProgressBar *PB1 = nullptr;
    // The category of the test: 重さ長さ, 面積, 体積, 水の重さ. Another choice
    // locks 次 and 判定 until リセット.
    RadioGroup *RG1 = nullptr;
    // 判定: judges the two picks against the prompt: ○ and the right-answer
    // sound, or × and a miss (Fuseikai).
    PushButton *BtnHantei = nullptr;
    // 次: the next prompt of the order and its seven seconds; after the last
    // one, "CLEAR!" with the completion message, or "AGAIN!".
    PushButton *BtnNext = nullptr;
    // リセット: a new test of the category: the order drawn again, the counters at 0.
    PushButton *BtnReset = nullptr;
    // 終了: stops the timers, closes the sounds and goes back to the main window.
    PushButton *BtnClose = nullptr;
    // The right-answer sound, MP1.wav.
    SoundCue MP1;
    // The sound of a wrong answer and of a time-up, MP2.wav.
    SoundCue MP2;
    // The countdown's one-second tick.
    Timer Timer1;
    // The ten-second pause after a miss to memorise the answer; at its end 次 opens again.
    Timer Timer2;

private:
    // The order of the test: the entry number asked at each position.
    OrderList Junban;
    // The position in Junban of the prompt on show.
    Int8 Ichi;
    // The seconds left of the seven-second countdown.
    qint32 Nokori = 0;
    // The seconds of countdown used in the whole test.
    qint32 Goukei = 0;
    // The right answers and the misses in the test.
    qint32 SeikaiSu = 0;
    qint32 GotouSu = 0;
    // The student number 1 to 25 of the registered letter; 0 without one.
    qint32 SeitoBangou = 0;

    std::mt19937 m_random;
    // Set by Finish; the next showing opens the cues again.
    bool m_cuesClosed = false;
    HeldError m_cueFailure;
};
