#pragma once

#include "platform/controls.h"
#include "platform/form.h"

// The registration window: the pupil scrolls to a student letter and registers it.
class TF_Toroku : public Form
{
    Q_OBJECT
public:
    explicit TF_Toroku(Services &services);

    void SB1Change();
    void Btn1Click();

    // The student letter chosen, A to Y: what 登録 writes to Data.txt.
    StaticText *ST1;
    // The scroll bar that chooses the letter by its student number, 1 (A) to 25 (Y).
    ScrollBar *SB1;
    // 登録: writes the letter to Data.txt and goes on to the self-study window.
    PushButton *Btn1;

signals:
    // The letter is written to Data.txt and this window is hidden: the pupil goes on to self-study.
    void registered();
    // The close box hid this window without writing anything.
    void closed();

protected:
    // The letter on show, after the window's title and the scroll bar.
    void onShowing() override;
    // The close box would otherwise leave the program with no window on
    // screen: it hides this window and asks for the main window back, writing nothing.
    void onCloseRequest() override;
};
