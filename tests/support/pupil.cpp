#include "support/pupil.h"

#include "U_Jishu.h"
#include "bank.h"
#include "platform/controls.h"

#include <QListWidget>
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
