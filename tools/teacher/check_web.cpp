// norumito-check-web: the teacher's check window as a web page of its own
// (./package.sh check-web). The desktop's window and day sheet; the day comes
// from the page's address, ?date=2024-05-07 (any form the command line
// reads), so that a bookmark opens a test day. The window fills the page and
// follows it when the screen turns or the browser's window is resized; a
// digit pad under the message field stands in for the keyboard a tablet's
// browser does not bring up for the page.

#include "checktable.h"
#include "checkwindow.h"
#include "platform/form.h"
#include "platform/real_services.h"
#include "platform/services.h"
#include "sheetoutput_web.h"
#include "shell/start/program.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QIcon>
#include <QLocale>
#include <QUrl>
#include <QUrlQuery>

#include <emscripten.h>
#include <emscripten/val.h>

#include <optional>

EM_JS(void, norumitoCheckStarted, (), {
    if (typeof Module.norumitoStarted == 'function')
        Module.norumitoStarted();
});

EM_JS(void, norumitoCheckEnded, (), {
    if (typeof Module.norumitoEnded == 'function')
        Module.norumitoEnded(0);
});

// The probed page's read-only view of the windows (src/shell/webprobe.cpp);
// nothing in the page a school serves (webprobe_none.cpp).
void linkWebProbe(Services &services);

namespace {

// The page's address as the browser has it.
QUrl pageAddress()
{
    return QUrl(QString::fromStdString(emscripten::val::global("location")["href"].as<std::string>()));
}

// Tells the page when the window has closed.
class ClosingWatch : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close)
            QMetaObject::invokeMethod(
                this, [] { norumitoCheckEnded(); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Lives on after main(): the browser's event loop runs the window once
    // main() has handed control back to the page.
    static QApplication app(argc, argv);
    prepareApplication();
    // The calendar's months and days in Japanese, whatever the browser's language.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    loadPageFonts();
    QApplication::setWindowIcon(pageWindowIcon());

    static Services services;
    static const std::unique_ptr<Clock> clock = makePreciseClock();
    services.clock = clock.get();
    linkWebProbe(services);

    static BrowserSheetOutput output;
    static CheckWindow window([] { return QDate::currentDate(); }, output);
    window.addDigitPad();

    const QUrlQuery query(pageAddress());
    QString notice;
    if (query.hasQueryItem(QStringLiteral("date"))) {
        const QString given = query.queryItemValue(QStringLiteral("date"), QUrl::FullyDecoded);
        if (const std::optional<QDate> date = parseDate(given))
            window.setDate(*date);
        else
            notice = QStringLiteral("アドレスの日付「%1」は読めないので、今日の日付を開きました。"
                                    "日付は ?date=2024-05-07 のように書きます。")
                         .arg(given);
    }
    if (!notice.isEmpty())
        window.showNotice(notice);

    // The whole page, in step with it as the screen turns or the browser's
    // window is resized (Qt keeps a full-screen window the screen's size).
    activateOnlyOnceShown(window);
    window.showFullScreen();
    window.activateWindow();
    // 閉じる ends the page's program: the page says so and offers a new start.
    static ClosingWatch closing;
    window.installEventFilter(&closing);
    norumitoCheckStarted();
    return QApplication::exec();
}
