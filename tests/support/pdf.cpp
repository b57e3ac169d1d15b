#include "support/pdf.h"

#include "logic/checknumber.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

PdfFacts readPdf(const QString &fileName)
{
    PdfFacts facts;
    const QString info = run(QStringLiteral("pdfinfo"), {fileName});
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+(.+)$"), QRegularExpression::MultilineOption);
    if (const auto m = pages.match(info); m.hasMatch())
        facts.pages = m.captured(1).toInt();
    if (const auto m = size.match(info); m.hasMatch())
        facts.pageSize = m.captured(1).trimmed();
    facts.text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileName, QStringLiteral("-")});
    return facts;
}

QList<QStringList> sheetRows(const QString &text)
{
    // "A（1）   0748   0773   0798   0723"
    static const QRegularExpression row(
        QStringLiteral("^\\s*([A-Z])（(\\d+)）\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*$"));
    QList<QStringList> rows;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const auto m = row.match(line);
        if (m.hasMatch())
            rows << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5), m.captured(6)};
    }
    return rows;
}

QList<QStringList> expectedSheetRows(const QDate &date)
{
    QList<QStringList> rows;
    for (int student = 1; student <= 25; ++student) {
        QStringList row{QString(QChar(u'A' + student - 1)), QString::number(student)};
        for (int category = 0; category < 4; ++category)
            row << completionMessage(date.day(), student, category);
        rows << row;
    }
    return rows;
}
