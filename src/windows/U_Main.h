#pragma once

#include "platform/checked.h"
#include "platform/form.h"
#include "platform/sound/soundcue.h"
#include "platform/timer.h"

#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
class RadioGroup;
class StaticText;

// The main window and its timed drill: each press of 次 shows a random prompt
// of the chosen category and gives the pupil ten seconds for the next press.
class TF_Main : public Form
{
    Q_OBJECT
public:
    explicit TF_Main(Services &services);

    void FormCreate();

    // The entry number of the prompt on show (0 before the first prompt).
    int bangou() const { return Bangou; }

    // The caption 問題数 beside the length scroll bar UD1 (its buddy).
    QLabel *Label1;
    // Across the top: the prompt ("t>kg"); "CLEAR!" after the last prompt of
    // a run, "TIME UP" when ten seconds pass without a press of 次.
    StaticText *ST1;
    // The length of a run, 10 to 80 prompts, as UD1 sets it; リセット reads it.
    StaticText *ST2;
    // The prompts shown in this run, out of the run's length.
    QProgressBar *PB1;
    // The category of the prompts: 重さ長さ, 面積, 体積, 水の重さ. Another
    // choice locks 次 until リセット.
    RadioGroup *RG1;
    // 閉じる(&C): closes the window, which ends the program.
    QPushButton *BitBtn1;
    // リセット: starts a new run of the length in ST2; clears the prompt and the answer.
    QPushButton *BtnReset;
    // 次: the next random prompt, restarting the ten seconds; after the last
    // prompt, "CLEAR!".
    QPushButton *BtnNext;
    // Under the prompt: its answer ("1t=1000kg"), shown at a time-up.
    StaticText *ST3;
    // The scroll bar that sets the length of a run, 10 to 80 (shown in ST2).
    QScrollBar *UD1;
    // 自習: hides this window for the self-study test (registration first
    // while Data.txt holds no letter).
    QPushButton *BtnJishu;

signals:
    // 自習 was pressed and this window is hidden: the pupil goes on to self-study,
    // `registered` says whether Data.txt names a pupil or holds the unregistered marker.
    void selfStudyRequested(bool registered);
    // The window was asked to close (閉じる(C), the close box, Alt+F4): the program ends.
    void closeRequested();

protected:
    void onHidden() override { FormHide(); }
    void onCloseRequest() override;

private:
    void UD1Change();
    void RG1Click();
    void BtnResetClick();
    void BtnNextClick();
    void Timer0Timer();
    void FormHide();
    void BtnJishuClick();

    // The time-up sound, MP0.wav.
    SoundCue MP0;
    // The ten seconds the pupil has for the next press of 次.
    Timer Timer0;

    // The entry number of the prompt on show.
    Int8 Bangou;
    // The previous prompt's text, so that no prompt comes twice in a row.
    QString Zenkai;
};
