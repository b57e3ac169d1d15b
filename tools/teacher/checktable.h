#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <optional>

// What a teacher needs to check the completion messages of one day, without
// any widget: the table of every message of the day and the check of one
// typed message. The check window, the printed sheet and norumito-check show
// these; they compute nothing of their own.

inline constexpr int studentCount = 25; // "A" (1) .. "Y" (25)

// "A（1）": the head of a student's row.
QString studentRowHead(int studentNumber);

// The date as written in Japanese: "2026年12月15日".
QString japaneseDate(const QDate &date);
// The day of the week in Japanese, one character: "火" for a Tuesday.
QString japaneseWeekday(const QDate &date);

// What a teacher types, on norumito-check's command line or in the check
// window, is read by this one rule: compatibility forms made plain (NFKC: the
// full-width digits and letters and the ideographic space of the Japanese
// input method) and the spaces around it dropped. The readers below all start
// with it.
QString typedText(const QString &text);

// The day of the test: "2024-05-07", "2024/05/07" or "2024.05.07" (the month
// and the day may have one digit), the dash also as the Japanese input method
// types it ("２０２４ー０５ー０７", with the prolonged sound mark, or the minus
// sign, a hyphen or a dash). Nothing for anything else or a day that does
// not exist.
std::optional<QDate> parseDate(const QString &text);
// 1..25 for the student letters "A".."Y" (lower case too); 0 for anything else.
int parseStudentLetter(const QString &text);
// 0..3 for a category given by its number ("1", "01") or its name ("面積");
// -1 for anything else.
int parseCategory(const QString &text);

// The completion message of every student in every category on one day.
struct DayTable
{
    QDate date;
    // [student number - 1][category]
    std::array<std::array<QString, 4>, studentCount> messages;

    const QString &message(int studentNumber, int category) const
    {
        return messages.at(studentNumber - 1).at(category);
    }
};

DayTable dayTable(const QDate &date);

// The check of a message a teacher typed against the one a pupil of that
// letter shows after clearing that category on that day.
struct MessageCheck
{
    enum Verdict {
        Empty, // nothing typed yet
        NotDigits, // a character other than a digit
        WrongLength, // digits, but not 3 or 4 of them
        Match,
        Mismatch,
    };
    Verdict verdict = Empty;
    // The typed text as compared: read by typedText(), the spaces inside dropped too.
    QString typed;
    // The message that matches.
    QString expected;
    // A mismatching message that begins with another day than the date's.
    bool otherDay = false;
    // A mismatching message that is the one of student number 0 on that day
    // and in that category: the pupil's program had no registered letter
    // (Data.txt's letter followed by a line end is none, for one).
    bool withoutLetter = false;
};

MessageCheck checkMessage(const QDate &date, int studentNumber, int category, const QString &typed);

// The one-word result for the window: "一致", "不一致", or what is wrong with the typed text.
QString verdictWord(const MessageCheck &check);
// The sentence under it: what matched, which message would, or how to type it.
QString verdictDetail(const MessageCheck &check);
// The sentence added to a mismatch whose message was made with student number 0.
QString withoutLetterSentence();
