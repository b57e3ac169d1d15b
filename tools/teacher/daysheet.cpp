#include "daysheet.h"

#include "logic/bank.h"
#include "checktable.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {

const QString sheetTitle = QStringLiteral("ノルミト変換　完了メッセージ確認表");

const QStringList &readingNotes()
{
    static const QStringList notes{
        QStringLiteral("・生徒の文字の行と、合格した分野の列が交わるマスの数字が、その生徒の完了メッセージです。"),
        QStringLiteral("・最初の2けたはテストをした日、あとの数字は確認番号です。この表はこの日のテストにだけ使えます。"),
    };
    return notes;
}

// Japanese text in the fonts that come with the program's look, whatever the
// system's default font is.
QFont sheetFont(qreal pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("MS PGothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("IPAGothic")});
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(bold);
    return font;
}

// The largest font not above `pixelSize` in which every text fits `width`.
QFont fittingFont(QPainter &painter, qreal pixelSize, bool bold, const QStringList &texts, qreal width)
{
    QFont font = sheetFont(pixelSize, bold);
    for (int i = 0; i < 20; ++i) {
        qreal widest = 0;
        const QFontMetricsF metrics(font, painter.device());
        for (const QString &text : texts)
            widest = qMax(widest, metrics.horizontalAdvance(text));
        if (widest <= width)
            break;
        font.setPixelSize(qMax(1, int(font.pixelSize() * width / widest)));
    }
    return font;
}

} // namespace

void setUpDaySheetPage(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                                     QPageLayout::Millimeter));
}

void paintDaySheet(QPainter &painter, const QDate &date)
{
    const DayTable table = dayTable(date);
    const QStringList &categories = bank::categoryNames();

    // Everything is measured in millimetres of the paper.
    const qreal mm = painter.device()->logicalDpiY() / 25.4;
    const QRectF page(0, 0, painter.device()->width(), painter.device()->height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);

    qreal y = page.top();
    painter.setFont(fittingFont(painter, 7.5 * mm, true, {sheetTitle}, page.width()));
    QRectF line(page.left(), y, page.width(), 10 * mm);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, sheetTitle);
    y += 11 * mm;

    const QString dateLine = QStringLiteral("%1（%2）").arg(japaneseDate(date), japaneseWeekday(date));
    painter.setFont(sheetFont(6.5 * mm, true));
    painter.drawText(QRectF(page.left(), y, page.width(), 9 * mm), Qt::AlignLeft | Qt::AlignVCenter, dateLine);
    y += 11 * mm;

    // The two notes sit at the foot of the page; the table takes the rest.
    const qreal noteLine = 6.5 * mm;
    const qreal notesHeight = readingNotes().size() * noteLine + 2 * mm;
    const qreal tableBottom = page.bottom() - notesHeight;
    const int rows = studentCount + 1;
    const qreal rowHeight = (tableBottom - y) / rows;
    const qreal headWidth = qMax(page.width() * 0.16, 26 * mm);
    const qreal cellWidth = (page.width() - headWidth) / 4;

    auto cellRect = [&](int row, int column) {
        const qreal left = column == 0 ? page.left() : page.left() + headWidth + (column - 1) * cellWidth;
        return QRectF(left, y + row * rowHeight, column == 0 ? headWidth : cellWidth, rowHeight);
    };

    // Shading that survives a black-and-white printer: a grey header and every
    // other row lightly grey, so the eye keeps to one row across the page.
    painter.fillRect(QRectF(page.left(), y, page.width(), rowHeight), QColor(0xc8, 0xc8, 0xc8));
    for (int student = 2; student <= studentCount; student += 2)
        painter.fillRect(QRectF(page.left(), y + student * rowHeight, page.width(), rowHeight), QColor(0xeb, 0xeb, 0xeb));

    painter.setFont(fittingFont(painter, rowHeight * 0.55, true, categories, cellWidth - 2 * mm));
    painter.drawText(cellRect(0, 0), Qt::AlignCenter, QStringLiteral("生徒"));
    for (int category = 0; category < 4; ++category)
        painter.drawText(cellRect(0, category + 1), Qt::AlignCenter, categories.at(category));

    const QFont headFont = sheetFont(rowHeight * 0.55, true);
    const QFont messageFont = sheetFont(rowHeight * 0.7, true);
    for (int student = 1; student <= studentCount; ++student) {
        painter.setFont(headFont);
        painter.drawText(cellRect(student, 0), Qt::AlignCenter, studentRowHead(student));
        painter.setFont(messageFont);
        for (int category = 0; category < 4; ++category)
            painter.drawText(cellRect(student, category + 1), Qt::AlignCenter, table.message(student, category));
    }

    // The grid: thin lines, a thick one under the header and after every fifth pupil.
    const qreal thin = 0.25 * mm;
    const qreal thick = 0.7 * mm;
    for (int row = 0; row <= rows; ++row) {
        const bool strong = row <= 1 || row == rows || (row - 1) % 5 == 0;
        painter.setPen(QPen(Qt::black, strong ? thick : thin));
        painter.drawLine(QPointF(page.left(), y + row * rowHeight), QPointF(page.right(), y + row * rowHeight));
    }
    for (int column = 0; column <= 5; ++column) {
        const qreal x = column == 0 ? page.left() : page.left() + headWidth + (column - 1) * cellWidth;
        painter.setPen(QPen(Qt::black, column <= 1 || column == 5 ? thick : thin));
        painter.drawLine(QPointF(x, y), QPointF(x, y + rows * rowHeight));
    }

    painter.setPen(Qt::black);
    painter.setFont(fittingFont(painter, 4.2 * mm, false, readingNotes(), page.width()));
    qreal noteY = tableBottom + 2 * mm;
    for (const QString &note : readingNotes()) {
        painter.drawText(QRectF(page.left(), noteY, page.width(), noteLine), Qt::AlignLeft | Qt::AlignVCenter, note);
        noteY += noteLine;
    }
    painter.restore();
}

bool writeDaySheetPdf(const QString &fileName, const QDate &date, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(QFileInfo(fileName).absoluteFilePath(), file.errorString());
        return false;
    }
    return writeDaySheetPdf(file, date, error);
}

bool writeDaySheetPdf(QFile &file, const QDate &date, QString *error)
{
    const QString fileName = file.fileName();
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("norumito-check"));
    writer.setTitle(QStringLiteral("完了メッセージ確認表 %1").arg(japaneseDate(date)));
    setUpDaySheetPage(writer);
    QPainter painter;
    bool written = painter.begin(&writer);
    if (written) {
        paintDaySheet(painter, date);
        written = painter.end();
    }
    file.close();
    written = written && file.error() == QFileDevice::NoError;
    if (!written) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(QFileInfo(fileName).absoluteFilePath(), file.errorString());
        file.remove();
    }
    return written;
}

QString daySheetFileName(const QDate &date)
{
    return QStringLiteral("確認表_%1.pdf").arg(date.toString(Qt::ISODate));
}
