#include "support/pupil.h"

#include "windows/U_Jishu.h"
#include "logic/bank.h"
#include "platform/controls.h"
#include "support/fakes.h"

#include <QListWidget>
#include <QProgressBar>
#include <QtTest>

void clickItem(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

void clickCategory(RadioGroup *group, int index)
{
    QRadioButton *b = group->button(index);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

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
        clickItem(window.LB2, 1);
    }
}

void answerEveryPromptRight(TF_Jishu &window, VirtualClock &clock, qint64 thinkMs,
                            const std::function<void(int)> &afterJudgement)
{
    const int length = window.PB1->maximum();
    for (int i = 1; i <= length; ++i) {
        QTest::mouseClick(window.BtnNext, Qt::LeftButton);
        clock.advance(thinkMs);
        pickAnswer(window, true);
        QTest::mouseClick(window.BtnHantei, Qt::LeftButton);
        if (afterJudgement)
            afterJudgement(i);
    }
}

void runTestToEnd(TF_Jishu &window, VirtualClock &clock, qint64 thinkMs)
{
    answerEveryPromptRight(window, clock, thinkMs);
    QTest::mouseClick(window.BtnNext, Qt::LeftButton);
}
