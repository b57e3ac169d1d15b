#include "checktable.h"

#include "logic/bank.h"
#include "logic/checknumber.h"
#include "logic/identity.h"

#include <QRegularExpression>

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

QString typedText(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC).trimmed();
}

std::optional<QDate> parseDate(const QString &text)
{
    // What separates the year, the month and the day, as typed after
    // typedText() has made the full-width forms plain ("－" "／" "．" and the
    // half-width "ｰ" arrive as "-" "/" "." and "ー"): the slash, the full stop,
    // and every dash a Japanese keyboard or input method gives for the
    // hyphen key: the prolonged sound mark ー, the minus sign −, the hyphen ‐
    // (and the non-breaking one, made ‐), the horizontal bar ―, the en and
    // the em dash. Each of the two may be any of them.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})[-/.ー−‐―–—]([0-9]{1,2})[-/.ー−‐―–—]([0-9]{1,2})$"));
    const auto match = pattern.match(typedText(text));
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

int parseStudentLetter(const QString &text)
{
    const QString plain = typedText(text);
    if (plain.size() != 1)
        return 0;
    const QChar c = plain.at(0).toUpper();
    if (c < QLatin1Char('A') || c > QLatin1Char('Y'))
        return 0;
    return c.unicode() - 'A' + 1;
}

int parseCategory(const QString &text)
{
    const QString plain = typedText(text);
    const QStringList &names = bank::categoryNames();
    const int byName = int(names.indexOf(plain));
    if (byName >= 0)
        return byName;
    // The number, leading zeros allowed ("01"); plain digits only.
    static const QRegularExpression number(QStringLiteral("^0*([0-3])$"));
    const auto match = number.match(plain);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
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
    // and perhaps a space; both are the same message to the eye. A message
    // is also read in groups ("07 13"), so the spaces inside go as well.
    const QString plain = typedText(typed);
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
    check.withoutLetter = check.typed == completionMessage(date.day(), 0, category);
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
        if (check.withoutLetter)
            return QStringLiteral("正しくは %1 です。%2").arg(check.expected, withoutLetterSentence());
        return QStringLiteral("正しくは %1 です。").arg(check.expected);
    }
    return {};
}

QString withoutLetterSentence()
{
    // Three ways a pupil's program comes to have no letter; the message
    // cannot tell them apart, so the sentence names each. An editor saving
    // "UTF-8 with BOM" puts three bytes before the letter.
    return QStringLiteral("このメッセージは生徒の文字が登録されていない（生徒番号0の）ときのもので、"
                          "Data.txt の文字のあとに改行があるか、Data.txt が「UTF-8 (BOM 付き)」で保存されていて"
                          "文字の前にBOMがあるか、文字が登録されていないと考えられます。");
}
