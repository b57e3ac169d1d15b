#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// The printed sheet of one day: one A4 page, portrait, black on white, with
// the title, the date in Japanese, the table of the day's completion messages
// (categories across, student letters down) and two lines on how to read it.

// Sets A4 portrait with the sheet's margins on a PDF writer or a printer.
void setUpDaySheetPage(QPagedPaintDevice &device);

// Paints the sheet into the painter's device, filling its page's paint area.
void paintDaySheet(QPainter &painter, const QDate &date);

// Writes the sheet of `date` as a one-page PDF to `fileName`. On failure gives
// false, puts the reason into `error` and leaves what was there as it was:
// - a new file or a regular one is written beside its place and put there
//   only once complete; a symbolic link stays a link, and the file it points
//   to is the one replaced;
// - anything else (a device, a named pipe) cannot be replaced and is written
//   into directly; a named pipe with no reader is refused rather than waited on;
// - a folder is refused.
// Nothing the writer did not create is ever removed.
bool writeDaySheetPdf(const QString &fileName, const QDate &date, QString *error);

// The sheet of `date` as the bytes of a one-page PDF; empty when it cannot be made.
QByteArray daySheetPdf(const QDate &date);

// "確認表_2026-12-15.pdf": the file name offered when saving the sheet.
QString daySheetFileName(const QDate &date);
