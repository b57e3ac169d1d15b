#include "daysheet.h"

#include "logic/bank.h"
#include "checktable.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString sheetTitle = QStringLiteral("ノルミト変換　完了メッセージ確認表");

const QStringList &readingNotes()
{
    static const QStringList notes{
        QStringLiteral("・生徒の文字の行と、合格した分野の列が交わるマスの数字が、その生徒の完了メッセージです。"),
        QStringLiteral(
            "・最初の2けたはテストをした日、あとの数字は確認番号です。この表はこの日のテストにだけ使えます。"),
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
        painter.fillRect(QRectF(page.left(), y + student * rowHeight, page.width(), rowHeight),
                         QColor(0xeb, 0xeb, 0xeb));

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

namespace {

// Draws the sheet as a PDF into a device already open for writing.
bool paintPdf(QIODevice &device, const QDate &date)
{
    QPdfWriter writer(&device);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("norumito-check"));
    writer.setTitle(QStringLiteral("完了メッセージ確認表 %1").arg(japaneseDate(date)));
    setUpDaySheetPage(writer);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    paintDaySheet(painter, date);
    return painter.end();
}

// Opens a device or a named pipe for writing as it is: nothing created, nothing
// emptied. A pipe that nothing reads from is refused at once instead of
// holding the program until a reader comes.
bool openInPlace(QFile &file, const QString &fileName, QString *reason)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        struct stat status;
        const bool pipe = ::stat(path.constData(), &status) == 0 && S_ISFIFO(status.st_mode);
        *reason = pipe && openError == ENXIO ? QStringLiteral("a named pipe that nothing reads from")
                                             : qt_error_string(openError);
        return false;
    }
    // Only the opening must not wait; once a reader is there, writing waits for it as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *reason = file.errorString();
        return false;
    }
    return true;
#else
    file.setFileName(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = file.errorString();
        return false;
    }
    return true;
#endif
}

} // namespace

bool writeDaySheetPdf(const QString &fileName, const QDate &date, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(QFileInfo(fileName).absoluteFilePath(), reason);
        return false;
    };
    const QString unmade = QStringLiteral("the PDF could not be made");

    // QFileInfo follows a symbolic link: this is what the name leads to.
    const QFileInfo target(fileName);
    if (target.isDir())
        return fail(QStringLiteral("it is a folder"));

    if (target.exists() && !target.isFile()) {
        // A device or a pipe: renaming a finished file onto it would destroy
        // it, so the sheet goes straight into it.
        QFile file;
        QString reason;
        if (!openInPlace(file, fileName, &reason))
            return fail(reason);
        const bool painted = paintPdf(file, date);
        file.close();
        if (file.error() != QFileDevice::NoError)
            return fail(file.errorString());
        return painted || fail(unmade);
    }

    // A regular file, or none yet: written under a temporary name in the same
    // folder and renamed over the target only when complete. QSaveFile writes
    // beside the file a link points to and keeps the link itself.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const bool painted = paintPdf(file, date);
    // The last bytes are written out here rather than in commit(), which
    // would report a failure without its reason.
    file.flush();
    const QString writeError = file.error() == QFileDevice::NoError ? QString() : file.errorString();
    if (!painted || !writeError.isEmpty()) {
        file.cancelWriting();
        return fail(writeError.isEmpty() ? unmade : writeError);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

QByteArray daySheetPdf(const QDate &date)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!paintPdf(buffer, date))
        return {};
    return buffer.data();
}

QString daySheetFileName(const QDate &date)
{
    return QStringLiteral("確認表_%1.pdf").arg(date.toString(Qt::ISODate));
}
