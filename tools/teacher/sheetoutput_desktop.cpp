// The desktop's way out for the sheet (tools/teacher/checkwindow.h): Qt's
// file dialog for the PDF and the system's print dialog. The browser's page
// has neither and hands the PDF to the browser instead (sheetoutput_web.cpp).

#include "checkwindow.h"

#include "checktable.h"
#include "daysheet.h"

#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

SystemSheetOutput::SystemSheetOutput(const QString &folder) : m_folder(folder.isEmpty() ? QDir::homePath() : folder) {}

QString SystemSheetOutput::askPdfFileName(QWidget *parent, const QString &suggestedName)
{
    // Qt's own dialog adds ".pdf" to a name typed without an extension before
    // it asks whether to replace an existing file, so the question is about
    // the very file that will be written. Dialogs of the desktop differ in
    // this, so they are not used.
    QFileDialog dialog(parent, QStringLiteral("PDF保存"), m_folder, QStringLiteral("PDF (*.pdf)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool SystemSheetOutput::print(QWidget *parent, const QDate &date)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("完了メッセージ確認表 %1").arg(japaneseDate(date)));
    setUpDaySheetPage(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printDaySheet(printer, date);
}

bool printDaySheet(QPrinter &printer, const QDate &date)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    paintDaySheet(painter, date);
    return painter.end();
}
