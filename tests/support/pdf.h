#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Reading a written PDF back with the poppler tools (pdfinfo, pdftotext).

struct PdfFacts
{
    int pages = -1; // -1 when pdfinfo could not read the file
    QString pageSize; // as pdfinfo says it, e.g. "595 x 842 pts (A4)"
    QString text; // pdftotext -layout
};

PdfFacts readPdf(const QString &fileName);

// The rows of the day sheet's table found in the PDF text, top to bottom:
// each is the row head's letter followed by the four messages.
QList<QStringList> sheetRows(const QString &text);

// The rows the sheet of `date` must hold, from the check-number function.
QList<QStringList> expectedSheetRows(const QDate &date);

// What is wrong with `fileName` as the printed sheet of `date`, one fault a
// line; empty when it is one A4 portrait page holding the date in Japanese,
// the four category heads and, row by row, the 25 rows of that day's messages.
// Used as QVERIFY2(problems.isEmpty(), qPrintable(problems)).
QString daySheetFaults(const QString &fileName, const QDate &date);

// What a sheet may be written over, made in `folder` as the name `name`:
//   "new"          nothing there yet
//   "sheet"        an earlier sheet (a regular file)
//   "sheet link"   a symbolic link to an earlier sheet "old.pdf"
//   "full device"  a device node that refuses every write, like /dev/full
//   "full link"    a symbolic link to such a node
//   "null device"  a device node that takes every write, like /dev/null
//   "pipe"         a named pipe that nothing reads from
//   "folder"       a folder
// Gives the path to write to; empty, with the reason in `skip`, when this
// machine cannot make it (device nodes need root).
QString makeSheetTarget(const QString &folder, const QString &kind, QString *skip);

// Every entry of `folder` as it stands, one line each: name, kind, where a link
// points and a digest of a file's bytes. Two equal lists mean nothing in the
// folder was added, removed, replaced or changed.
QStringList folderSnapshot(const QString &folder);

// While it lives, no file this process or its children write can grow past
// `bytes`: a full disk the test can make without root. Writes beyond fail with
// "File too large" instead of stopping the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    qint64 m_previous;
    void (*m_previousHandler)(int);
};
