#pragma once

// What a pupil does with the program's windows, written once for every window
// test and for the benchmark: left clicks on buttons, list items and category
// circles, keys to the control that has the focus. Each step goes through the
// widgets as a click or a key would, never to a handler directly, so a
// disabled or hidden control ignores it as it ignores the pupil.

#include <QPoint>
#include <QtGlobal>

#include <functional>

class QListWidget;
class QWidget;
class RadioGroup;
class TF_Jishu;
class TF_Main;
class TF_Toroku;
class VirtualClock;

namespace pupil {

// A left click in the middle of a control, delivered to the control.
void click(QWidget *control);
// A click with any button at `pos` inside a control (its middle for a null
// point), delivered to the control past its window.
void click(QWidget *control, QPoint pos, Qt::MouseButton button);
// Where a click lands on screen: the middle of a control, or a point inside it.
QPoint screenPoint(QWidget *control, QPoint pos = {});
// A click or double click at a screen point, delivered to `window` as the
// system delivers it: through its native window, which finds the control
// under the point.
void clickOnScreen(QWidget *window, QPoint global, Qt::MouseButton button = Qt::LeftButton);
void doubleClickOnScreen(QWidget *window, QPoint global, Qt::MouseButton button = Qt::LeftButton);
// Clicks item `row` of a list, as a pupil picks a multiplier.
void clickItem(QListWidget *list, int row);
// Clicks item `index` of a radio group, on its circle.
void clickCategory(RadioGroup *group, int index);
// A key as the pupil types it: through the window to its focused control.
void key(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The main window and its drill.
void reset(TF_Main &window); // リセット
void next(TF_Main &window); // 次
void chooseCategory(TF_Main &window, int index);
// Moves the length scroll bar `steps` steps with the arrow keys, up for a
// positive count, down for a negative one.
void changeLength(TF_Main &window, int steps);
void selfStudy(TF_Main &window); // 自習
void close(TF_Main &window); // 閉じる(C)

// The self-study window and its test.
void reset(TF_Jishu &window); // リセット
void next(TF_Jishu &window); // 次
void judge(TF_Jishu &window); // 判定
void close(TF_Jishu &window); // 終了
void chooseCategory(TF_Jishu &window, int index);
// Picks the multipliers of the prompt open in the self-study window, right or
// wrong. Only one list ever shows a multiplier other than "1".
void pickAnswer(TF_Jishu &window, bool correct);
// Picks the multipliers, right or wrong, and presses 判定.
void answer(TF_Jishu &window, bool correct);
// Answers every prompt of the self-study test under way right, as many as the
// test has: 次, `thinkMs` of virtual time, the right multipliers and 判定.
// `afterJudgement`, when given, runs after each 判定 with its number (1 on).
void answerEveryPromptRight(TF_Jishu &window, VirtualClock &clock, qint64 thinkMs = 0,
                            const std::function<void(int)> &afterJudgement = {});
// A whole test to its end: every prompt answered right, then the press of 次
// that ends the test.
void runTestToEnd(TF_Jishu &window, VirtualClock &clock, qint64 thinkMs = 0);

// The registration window.
// Moves the letter scroll bar `steps` letters with the arrow keys, on for a
// positive count, back for a negative one.
void moveLetter(TF_Toroku &window, int steps);
void registerLetter(TF_Toroku &window); // 登録

} // namespace pupil
