/*
 * Turns single pupil actions into QTest mouse and key events, then builds longer ones from them: a
 * press opens a prompt, the clock moves on, the answer is picked and judged. The right answer is
 * not stored here: it is looked up in the bank by the window's category and current entry.
 */
#include "support/pupil.h"

#include "logic/bank.h"
#include "platform/controls.h"
#include "support/fakes.h"
#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

namespace pupil {

void click(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton);
}

// QPoint::isNull() is true for (0, 0), so that corner counts as "no position" and the click goes
// to the middle instead.
void click(QWidget *control, QPoint pos, Qt::MouseButton button)
{
    QTest::mouseClick(control, button, {}, pos.isNull() ? control->rect().center() : pos);
}

QPoint screenPoint(QWidget *control, QPoint pos)
{
    return control->mapToGlobal(pos.isNull() ? control->rect().center() : pos);
}

void clickOnScreen(QWidget *window, QPoint global, Qt::MouseButton button)
{
    QTest::mouseClick(window->windowHandle(), button, {}, window->mapFromGlobal(global));
}

void doubleClickOnScreen(QWidget *window, QPoint global, Qt::MouseButton button)
{
    QTest::mouseDClick(window->windowHandle(), button, {}, window->mapFromGlobal(global));
}

// An item view takes its mouse input through the viewport, and visualItemRect() is in viewport
// coordinates. The row must be scrolled into view, or its rectangle lies outside the viewport.
void clickItem(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

void clickCategory(RadioGroup *group, int index)
{
    QRadioButton *b = group->button(index);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

void key(QWidget *window, Qt::Key k, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window->windowHandle(), k, modifiers);
}

void reset(TF_Main &window)
{
    click(window.BtnReset);
}
void next(TF_Main &window)
{
    click(window.BtnNext);
}
void chooseCategory(TF_Main &window, int index)
{
    clickCategory(window.RG1, index);
}
namespace {
// One key press per step, so -2 sends Left twice and 0 sends nothing.
void arrowSteps(QWidget *control, int steps)
{
    for (int i = 0; i < qAbs(steps); ++i)
        QTest::keyClick(control, steps > 0 ? Qt::Key_Right : Qt::Key_Left);
}
} // namespace

void changeLength(TF_Main &window, int steps)
{
    arrowSteps(window.UD1, steps);
}
void selfStudy(TF_Main &window)
{
    click(window.BtnJishu);
}
void close(TF_Main &window)
{
    click(window.BitBtn1);
}

void reset(TF_Jishu &window)
{
    click(window.BtnReset);
}
void next(TF_Jishu &window)
{
    click(window.BtnNext);
}
void judge(TF_Jishu &window)
{
    click(window.BtnHantei);
}
void close(TF_Jishu &window)
{
    click(window.BtnClose);
}
void chooseCategory(TF_Jishu &window, int index)
{
    clickCategory(window.RG1, index);
}

// Needs an open prompt with both lists on row 0, so a side whose index is 0 needs no click. For
// "1t=1000kg" (0 and 3) the right pick is row 3 of LB2.
void pickAnswer(TF_Jishu &window, bool correct)
{
    const int category = window.RG1->itemIndex();
    const int entry = window.orderAt(window.position());
    const int left = bank::SeikaiLB1(category, entry);
    const int right = bank::SeikaiLB2(category, entry);
    if (correct) {
        if (left != 0)
            clickItem(window.LB1, left);
        else if (right != 0)
            clickItem(window.LB2, right);
    } else if (left == 0) {
        clickItem(window.LB1, 1);
    } else {
        // The right row is 0 on this side, so row 1 is sure to be wrong.
        clickItem(window.LB2, 1);
    }
}

void answer(TF_Jishu &window, bool correct)
{
    pickAnswer(window, correct);
    judge(window);
}

void answerEveryPromptRight(TF_Jishu &window, VirtualClock &clock, qint64 thinkMs,
                            const std::function<void(int)> &afterJudgement)
{
    // Read before the first press, so the bar must already be set for this test.
    const int length = window.PB1->maximum();
    for (int i = 1; i <= length; ++i) {
        next(window);
        clock.advance(thinkMs);
        answer(window, true);
        if (afterJudgement)
            afterJudgement(i);
    }
}

void runTestToEnd(TF_Jishu &window, VirtualClock &clock, qint64 thinkMs)
{
    answerEveryPromptRight(window, clock, thinkMs);
    next(window);
}

void moveLetter(TF_Toroku &window, int steps)
{
    arrowSteps(window.SB1, steps);
}
void registerLetter(TF_Toroku &window)
{
    click(window.Btn1);
}

} // namespace pupil
