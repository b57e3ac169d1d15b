#pragma once

#include "checktable.h"

#include <QDate>
#include <QList>
#include <QString>

// One table of typed completion messages, which the check (checkMessage),
// the check window and norumito-check must each answer the same way: a
// message one of them accepts, the others accept too. Every case is on
// 2024-05-07, the virtual clock's day, on which pupil C's area message is
// 0713 and pupil K's is 079; a pupil's program with no registered letter
// (student number 0) shows 072 for area and 0777 for weight and length.
namespace messagecases {

inline const QDate day(2024, 5, 7);

struct Case
{
    const char *name;
    char letter; // the student letter chosen
    int category; // 0 重さ長さ, 1 面積, 2 体積, 3 水の重さ
    QString typed; // as typed, or as given on the command line
    MessageCheck::Verdict verdict;
    QString compared; // the typed text as compared: spaces out, full-width digits made plain
    QString expected; // the right message for the letter and category
    QString detail; // a part of the sentence the window shows under the verdict
    bool withoutLetter = false; // the message is student number 0's of that day and category
};

// The sentence added to such a mismatch, written out here rather than taken
// from the program, in the window and in norumito-check's Japanese line; and
// norumito-check's English line.
inline const QString withoutLetterSentence
    = QStringLiteral("このメッセージは生徒の文字が登録されていない（生徒番号0の）ときのもので、"
                     "Data.txt の文字のあとに改行があるか、Data.txt が「UTF-8 (BOM 付き)」で保存されていて"
                     "文字の前にBOMがあるか、文字が登録されていないと考えられます。");
inline const QString withoutLetterEnglish = QStringLiteral(
    "It is the message made without a registered student letter (student number 0): Data.txt's letter may end "
    "with a line end, Data.txt may begin with a byte-order mark (saved as \"UTF-8 with BOM\"), or no letter may "
    "be registered.\n");

inline QList<Case> cases()
{
    using V = MessageCheck::Verdict;
    const QString none;
    return {
        {"right message", 'C', 1, QStringLiteral("0713"), V::Match, QStringLiteral("0713"), QStringLiteral("0713"),
         QStringLiteral("0713 は正しい")},
        {"three-digit message", 'K', 1, QStringLiteral("079"), V::Match, QStringLiteral("079"), QStringLiteral("079"),
         QStringLiteral("079 は正しい")},
        {"full-width digits from the input method", 'C', 1, QStringLiteral("０７１３"), V::Match,
         QStringLiteral("0713"), QStringLiteral("0713"), QStringLiteral("0713 は正しい")},
        {"full-width digits and an ideographic space", 'C', 1, QStringLiteral("０７　１３"), V::Match,
         QStringLiteral("0713"), QStringLiteral("0713"), QStringLiteral("0713 は正しい")},
        {"spaces around and inside", 'C', 1, QStringLiteral(" 07 13 "), V::Match, QStringLiteral("0713"),
         QStringLiteral("0713"), QStringLiteral("0713")},
        {"another pupil's message", 'C', 1, QStringLiteral("0750"), V::Mismatch, QStringLiteral("0750"),
         QStringLiteral("0713"), QStringLiteral("正しくは 0713 です")},
        {"the message of another letter, full-width", 'D', 1, QStringLiteral("０７１３"), V::Mismatch,
         QStringLiteral("0713"), QStringLiteral("0750"), QStringLiteral("正しくは 0750 です")},
        {"another category's message", 'C', 2, QStringLiteral("0713"), V::Mismatch, QStringLiteral("0713"),
         QStringLiteral("0738"), QStringLiteral("正しくは 0738 です")},
        {"another day's message", 'C', 1, QStringLiteral("0813"), V::Mismatch, QStringLiteral("0813"),
         QStringLiteral("0713"), QStringLiteral("（08）がこの日の日付（07）とちがいます")},
        // 0813 is also student number 0's area message of the 8th: of another
        // day, so it says nothing of a missing letter.
        {"student number 0's message", 'C', 1, QStringLiteral("072"), V::Mismatch, QStringLiteral("072"),
         QStringLiteral("0713"), QStringLiteral("正しくは 0713 です。") + withoutLetterSentence, true},
        {"student number 0's message, full-width, another pupil", 'Y', 0, QStringLiteral("０７７７"), V::Mismatch,
         QStringLiteral("0777"), QStringLiteral("072"), QStringLiteral("正しくは 072 です。"), true},
        // 072 here is also pupil Y's message: nothing of a missing letter either.
        {"student number 0's message of another category", 'C', 0, QStringLiteral("072"), V::Mismatch,
         QStringLiteral("072"), QStringLiteral("0788"), QStringLiteral("正しくは 0788 です。")},
        {"zero added to a three-digit message", 'K', 1, QStringLiteral("0709"), V::Mismatch, QStringLiteral("0709"),
         QStringLiteral("079"), QStringLiteral("正しくは 079 です")},
        {"a letter among the digits", 'C', 1, QStringLiteral("07x3"), V::NotDigits, QStringLiteral("07x3"),
         QStringLiteral("0713"), QStringLiteral("数字だけ")},
        {"a minus sign", 'C', 1, QStringLiteral("-713"), V::NotDigits, QStringLiteral("-713"), QStringLiteral("0713"),
         QStringLiteral("数字だけ")},
        {"digits of another script", 'C', 1, QStringLiteral("٠٧١٣"), V::NotDigits, QStringLiteral("٠٧١٣"),
         QStringLiteral("0713"), QStringLiteral("数字だけ")},
        {"two digits: too short", 'C', 1, QStringLiteral("07"), V::WrongLength, QStringLiteral("07"),
         QStringLiteral("0713"), QStringLiteral("入力は2けた")},
        {"five digits: too long", 'C', 1, QStringLiteral("07130"), V::WrongLength, QStringLiteral("07130"),
         QStringLiteral("0713"), QStringLiteral("入力は5けた")},
        {"five full-width digits", 'C', 1, QStringLiteral("０７１３０"), V::WrongLength, QStringLiteral("07130"),
         QStringLiteral("0713"), QStringLiteral("入力は5けた")},
        {"nothing typed", 'C', 1, none, V::Empty, none, QStringLiteral("0713"), QStringLiteral("入力してください")},
        {"only spaces", 'C', 1, QStringLiteral("  "), V::Empty, none, QStringLiteral("0713"),
         QStringLiteral("入力してください")},
    };
}

// The word the window shows for a verdict, written out here rather than
// taken from the program, so that a changed word fails a test.
inline QString verdictWordOf(MessageCheck::Verdict verdict)
{
    switch (verdict) {
    case MessageCheck::Empty:
        return QStringLiteral("―");
    case MessageCheck::NotDigits:
        return QStringLiteral("数字ではありません");
    case MessageCheck::WrongLength:
        return QStringLiteral("けた数がちがいます");
    case MessageCheck::Match:
        return QStringLiteral("一致");
    case MessageCheck::Mismatch:
        return QStringLiteral("不一致");
    }
    return {};
}

} // namespace messagecases
