#pragma once

#include <QDate>
#include <QString>

class QFile;
class QPagedPaintDevice;
class QPainter;

// The printed sheet of one day: one A4 page, portrait, black on white, with
// the title, the date in Japanese, the table of the day's completion messages
// (categories across, student letters down) and two lines on how to read it.

// Sets A4 portrait with the sheet's margins on a PDF writer or a printer.
void setUpDaySheetPage(QPagedPaintDevice &device);

// Paints the sheet into the painter's device, filling its page's paint area.
void paintDaySheet(QPainter &painter, const QDate &date);

// Writes the sheet of `date` as a one-page PDF. On failure gives false and
// puts the reason into `error`.
bool writeDaySheetPdf(const QString &fileName, const QDate &date, QString *error);
// The same into a file already open for writing.
bool writeDaySheetPdf(QFile &file, const QDate &date, QString *error);

// "確認表_2026-12-15.pdf": the file name offered when saving the sheet.
QString daySheetFileName(const QDate &date);
