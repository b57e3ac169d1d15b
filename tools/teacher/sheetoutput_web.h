#pragma once

#include "checkwindow.h"

// The browser's way out for the sheet: the PDF handed to the browser, which
// saves it among its downloads (PDF保存) or opens it in a tab of its own,
// where its viewer prints it (印刷…). Nothing to install on the teacher's
// device, and no file dialog inside the page.
class BrowserSheetOutput : public SheetOutput
{
public:
    QString askPdfFileName(QWidget *parent, const QString &suggestedName) override;
    bool print(QWidget *parent, const QDate &date) override;
    QString printedText(const QDate &date) const override;
    bool downloadsPdf() const override { return true; }
    bool downloadPdf(const QByteArray &pdf, const QString &fileName) override;
};
