#pragma once

// What a pupil does with the mouse, for the window tests.

#include <QtGlobal>

#include <functional>

class QListWidget;
class RadioGroup;
class TF_Jishu;
class VirtualClock;

// Clicks item `row` of a list, as a pupil picks a multiplier.
void clickItem(QListWidget *list, int row);
// Clicks item `index` of a radio group, on its circle.
void clickCategory(RadioGroup *group, int index);
// Picks the multipliers of the prompt open in the self-study window, right or
// wrong. Only one list ever shows a multiplier other than "1".
void pickAnswer(TF_Jishu &window, bool correct);

// Answers every prompt of the self-study test under way right, as many as the
// test has: 次, `thinkMs` of virtual time, the right multipliers and 判定.
// `afterJudgement`, when given, runs after each 判定 with its number (1 on).
void answerEveryPromptRight(TF_Jishu &window, VirtualClock &clock, qint64 thinkMs = 0,
                            const std::function<void(int)> &afterJudgement = {});
// A whole test to its end: every prompt answered right, then the press of 次
// that ends the test.
void runTestToEnd(TF_Jishu &window, VirtualClock &clock, qint64 thinkMs = 0);
