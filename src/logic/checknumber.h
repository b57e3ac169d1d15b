#pragma once

#include <QString>

// The check number of a cleared self-study test, 0..99, made from the day of
// the month (1..31), the student number (1..25, "A".."Y") and the category
// (0..3): the last two digits of
//     student number x 37 + day x 11 + category x 25.
// 37 and 100 share no factor, so on one day and in one category the 25
// students get 25 different numbers; category steps of 25 give one student
// four different numbers on one day. Any other input still gives a number
// 0..99, so the program never fails on a pupil with no registered letter.
int checkNumber(int day, int studentNumber, int category);

// The completion message: the day as two digits followed directly by the
// check number in decimal without leading zeros, e.g. "0713".
QString completionMessage(int day, int studentNumber, int category);
