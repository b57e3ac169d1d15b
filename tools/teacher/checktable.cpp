#include "checktable.h"

#include "logic/checknumber.h"
#include "logic/identity.h"

QString studentRowHead(int studentNumber)
{
    return QStringLiteral("%1（%2）").arg(studentLetter(studentNumber)).arg(studentNumber);
}

QString japaneseDate(const QDate &date)
{
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString japaneseWeekday(const QDate &date)
{
    static const QString days = QStringLiteral("月火水木金土日");
    return days.mid(date.dayOfWeek() - 1, 1);
}

DayTable dayTable(const QDate &date)
{
    DayTable table;
    table.date = date;
    for (int student = 1; student <= studentCount; ++student)
        for (int category = 0; category < 4; ++category)
            table.messages[student - 1][category] = completionMessage(date.day(), student, category);
    return table;
}

MessageCheck checkMessage(const QDate &date, int studentNumber, int category, const QString &typed)
{
    MessageCheck check;
    check.expected = completionMessage(date.day(), studentNumber, category);
    // A teacher typing with the Japanese input method gets full-width digits
    // and perhaps a space; both are the same message to the eye.
    const QString plain = typed.normalized(QString::NormalizationForm_KC);
    for (const QChar c : plain)
        if (!c.isSpace())
            check.typed += c;

    if (check.typed.isEmpty()) {
        check.verdict = MessageCheck::Empty;
        return check;
    }
    for (const QChar c : check.typed) {
        if (c < u'0' || c > u'9') {
            check.verdict = MessageCheck::NotDigits;
            return check;
        }
    }
    if (check.typed.size() < 3 || check.typed.size() > 4) {
        check.verdict = MessageCheck::WrongLength;
        return check;
    }
    if (check.typed == check.expected) {
        check.verdict = MessageCheck::Match;
        return check;
    }
    check.verdict = MessageCheck::Mismatch;
    check.otherDay = check.typed.left(2) != check.expected.left(2);
    return check;
}

QString verdictWord(const MessageCheck &check)
{
    switch (check.verdict) {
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

QString verdictDetail(const MessageCheck &check)
{
    switch (check.verdict) {
    case MessageCheck::Empty:
        return QStringLiteral("生徒が見せたメッセージを入力してください。");
    case MessageCheck::NotDigits:
        return QStringLiteral("完了メッセージは数字だけです（例：0713）。入力：%1").arg(check.typed);
    case MessageCheck::WrongLength:
        return QStringLiteral("完了メッセージは3けたか4けたの数字です。入力は%1けたです。").arg(check.typed.size());
    case MessageCheck::Match:
        return QStringLiteral("%1 は正しい完了メッセージです。").arg(check.typed);
    case MessageCheck::Mismatch:
        if (check.otherDay)
            return QStringLiteral("正しくは %1 です。最初の2けた（%2）がこの日の日付（%3）とちがいます。")
                .arg(check.expected, check.typed.left(2), check.expected.left(2));
        return QStringLiteral("正しくは %1 です。").arg(check.expected);
    }
    return {};
}
