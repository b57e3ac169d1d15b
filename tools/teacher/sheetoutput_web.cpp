#include "sheetoutput_web.h"

#include "checktable.h"
#include "daysheet.h"

#include <emscripten.h>

namespace {

// The PDF as a file of the page's own (a blob address), saved by a link the
// page follows at once. The address is given back a minute later, when the
// browser has long read it.
EM_JS(int, norumitoDownload, (const char *bytes, int size, const char *name), {
    try {
        var kind = {};
        kind.type = 'application/pdf';
        var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], kind);
        var url = URL.createObjectURL(blob);
        var link = document.createElement('a');
        link.href = url;
        link.download = UTF8ToString(name);
        link.style.display = 'none';
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(URL.revokeObjectURL, 60000, url);
        return 1;
    } catch (e) {
        console.warn('PDF: ' + e);
        return 0;
    }
});

// The PDF opened in a new tab, where the browser's viewer shows and prints it
// (an iPad: the share button, then プリント). 0 when the browser refused the
// tab (a blocker of new windows).
EM_JS(int, norumitoOpenPdf, (const char *bytes, int size), {
    try {
        var kind = {};
        kind.type = 'application/pdf';
        var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], kind);
        var url = URL.createObjectURL(blob);
        var tab = window.open(url, '_blank');
        if (!tab) {
            URL.revokeObjectURL(url);
            return 0;
        }
        setTimeout(URL.revokeObjectURL, 600000, url);
        return 1;
    } catch (e) {
        console.warn('PDF: ' + e);
        return 0;
    }
});

} // namespace

QString BrowserSheetOutput::askPdfFileName(QWidget *, const QString &)
{
    // Never asked: the browser saves the download under the name it is given.
    return {};
}

bool BrowserSheetOutput::print(QWidget *, const QDate &date)
{
    const QByteArray pdf = daySheetPdf(date);
    if (pdf.isEmpty())
        return false;
    if (norumitoOpenPdf(pdf.constData(), int(pdf.size())))
        return true;
    // No new tab: the file goes among the downloads, to be opened and printed from there.
    return downloadPdf(pdf, daySheetFileName(date));
}

QString BrowserSheetOutput::printedText(const QDate &date) const
{
    return QStringLiteral(
               "%1の確認表を開きました。開いた画面の印刷（iPadでは共有ボタンの「プリント」）で印刷してください。")
        .arg(japaneseDate(date));
}

bool BrowserSheetOutput::downloadPdf(const QByteArray &pdf, const QString &fileName)
{
    return norumitoDownload(pdf.constData(), int(pdf.size()), fileName.toUtf8().constData()) != 0;
}
