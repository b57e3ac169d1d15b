#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Reading a written PDF back with the poppler tools (pdfinfo, pdftotext).

struct PdfFacts
{
    int pages = -1;    // -1 when pdfinfo could not read the file
    QString pageSize;  // as pdfinfo says it, e.g. "595 x 842 pts (A4)"
    QString text;      // pdftotext -layout
};

PdfFacts readPdf(const QString &fileName);

// The rows of the day sheet's table found in the PDF text, top to bottom:
// each is the row head's letter followed by the four messages.
QList<QStringList> sheetRows(const QString &text);

// The rows the sheet of `date` must hold, from the check-number function.
QList<QStringList> expectedSheetRows(const QDate &date);
