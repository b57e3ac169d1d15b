#pragma once

// What a pupil does with the mouse, for the window tests.

class QListWidget;
class RadioGroup;
class TF_Jishu;

// Clicks item `row` of a list, as a pupil picks a multiplier.
void clickItem(QListWidget *list, int row);
// Clicks item `index` of a radio group, on its circle.
void clickCategory(RadioGroup *group, int index);
// Picks the multipliers of the prompt open in the self-study window, right or
// wrong. Only one list ever shows a multiplier other than "1".
void pickAnswer(TF_Jishu &window, bool correct);
