#pragma once

#include "platform/controls.h"
#include "platform/checked.h"
#include "platform/form.h"
#include "platform/soundcue.h"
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
    void countUp(QLabel *label);
    // Plays a cue; a failure is held and reported once the handler's steps are done.
    void playCue(SoundCue &cue)
    {
        m_cueFailure.run([&cue] { cue.play(); });
    }

public:
    StaticText *ST1 = nullptr;
    StaticText *ST2 = nullptr;
    StaticText *ST3 = nullptr;
    QFrame *Panel4 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr,
           *Label6 = nullptr, *Label7 = nullptr, *Label9 = nullptr, *Label11 = nullptr, *Label12 = nullptr;
    QFrame *Panel1 = nullptr, *Panel5 = nullptr, *Panel6 = nullptr, *Panel7 = nullptr, *Panel8 = nullptr,
           *Panel9 = nullptr;
    QLabel *LblMondaisu = nullptr;
    QLabel *LblSeikai = nullptr;
    QLabel *LblMachigai = nullptr;
    QLabel *LblSeikairitu = nullptr;
    QLabel *LblNokoriJikan = nullptr;
    QLabel *LblGoukeiJikan = nullptr;
    ListBox *LB1 = nullptr;
    ListBox *LB2 = nullptr;
    QProgressBar *PB1 = nullptr;
    RadioGroup *RG1 = nullptr;
    PushButton *BtnHantei = nullptr;
    PushButton *BtnNext = nullptr;
    PushButton *BtnReset = nullptr;
    PushButton *BtnClose = nullptr;
    SoundCue MP1;
    SoundCue MP2;
    Timer Timer1;
    Timer Timer2;

private:
    OrderList Junban;
    Int8 Ichi;
    qint32 Nokori = 0;
    qint32 Goukei = 0;
    qint32 SeikaiSu = 0;
    qint32 GotouSu = 0;
    qint32 SeitoBangou = 0;

    std::mt19937 m_random;
    // Set by Finish; the next showing opens the cues again.
    bool m_cuesClosed = false;
    HeldError m_cueFailure;
};
