#pragma once

#include "platform/checked.h"
#include "platform/form.h"
#include "platform/soundcue.h"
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

    QLabel *Label1;
    StaticText *ST1;
    StaticText *ST2;
    QProgressBar *PB1;
    RadioGroup *RG1;
    QPushButton *BitBtn1;
    QPushButton *BtnReset;
    QPushButton *BtnNext;
    StaticText *ST3;
    QScrollBar *UD1;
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

    SoundCue MP0;
    Timer Timer0;

    Int8 Bangou;
    QString Zenkai;
};
