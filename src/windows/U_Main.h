#pragma once

#include "platform/error.h"
#include "platform/form.h"
#include "platform/soundcue.h"
#include "platform/timer.h"

#include <QString>

class Application;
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
public:
    explicit TF_Main(Application &app);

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

    Application &m_app;
    SoundCue MP0;
    Timer Timer0;

    Int8 Bangou;
    QString Zenkai;
};
