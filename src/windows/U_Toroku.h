#pragma once

#include "platform/controls.h"
#include "platform/form.h"

class Application;

// The registration window: the pupil scrolls to a student letter and registers it.
class TF_Toroku : public Form
{
public:
    explicit TF_Toroku(Application &app);

    void SB1Change();
    void Btn1Click();

    StaticText *ST1;
    ScrollBar *SB1;
    PushButton *Btn1;

protected:
    // The close box would otherwise leave the program with no window on
    // screen: it hides this window and brings the main window back, writing nothing.
    void onCloseRequest() override;

private:
    Application &m_app;
};
