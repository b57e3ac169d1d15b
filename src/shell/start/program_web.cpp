// The program body in the browser (the WebAssembly build): the same windows
// and steps as on the desktop, with what a web page has in place of a
// desktop's: the fonts and Qt's Japanese texts come with the page, the working
// folder is the browser's own storage for the site, and the end of the
// program is shown by the page. One copy per browser profile is kept by the
// page itself (web/norumito-page.js), before the program starts.

#include "shell/start/program.h"
#include "shell/start/pageicon.h"

#include "platform/controls.h"
#include "platform/real_services.h"
#include "platform/services.h"
#include "shell/application.h"
#include "shell/userfolder.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <emscripten.h>

EM_JS(void, norumitoProgramEnded, (int status), {
    if (typeof Module.norumitoEnded == 'function')
        Module.norumitoEnded(status);
});

EM_JS(void, norumitoProgramStarted, (), {
    if (typeof Module.norumitoStarted == 'function')
        Module.norumitoStarted();
});

// The page's read-only view of the windows and of the ticks of the program's
// timers, for the browser tests and the benchmark: webprobe.cpp in the page
// they drive (it puts a clock that writes the ticks down in front of the
// services' clock), nothing in the page a school serves (webprobe_none.cpp).
void linkWebProbe(Services &services);

namespace {

// The working folder, mounted over the browser's storage by web/storage.js
// (its norumitoMount) before the program starts.
const QString webWorkDir = QStringLiteral("/norumito");

} // namespace

// The fonts shipped with the page (cut down to the characters the program
// shows): the look-alikes the desktop chooses for the layouts' fonts, every
// file the build put under :/fonts (named in cmake/webfonts.cmake).
// Also the teacher's check page's (tools/teacher/check_web.cpp).
void loadPageFonts()
{
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString &file : fonts.entryList(QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    // The boxes and Qt's own texts: the Gothic of the layouts, at the size of
    // a Japanese Windows' message font (9 points at 96 dpi).
    QApplication::setFont(makeFont(fontname::msPGothic, 12));
}

// The title bars are small: Qt 6.8 asks for the icon at ten pixels for each
// of the screen's device pixels, Qt 6.4 paints it in a square of about
// sixteen. The icon is made of the sizes drawn for them, from pixels ready as
// they are (pageicon.h): no picture is decoded at the start, and a title bar
// gets a size close to its own.
QIcon pageWindowIcon()
{
    QIcon icon;
    for (const PageIconPixels &pixels : pageIconPixels) {
        const QImage image(reinterpret_cast<const uchar *>(pixels.argb), pixels.size, pixels.size, pixels.size * 4,
                           QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

int runProgram(int argc, char **argv, const std::function<void(Application &)> &afterStart)
{
    // The application object and everything below live on after this
    // function: the browser's event loop runs the program once main() has
    // handed control back to the page (Qt keeps this stack as it is).
    static QApplication qapp(argc, argv);
    prepareApplication();
    loadPageFonts();
    // The title bars Qt draws in the page show the program's icon, not Qt's.
    QApplication::setWindowIcon(pageWindowIcon());

    static RealServices real;
    Services &services = real.services();
    services.workDir = webWorkDir;
    linkWebProbe(services);
    // A first visit finds no Data.txt: it is made holding "Z". Storage the
    // browser refuses shows at the first registration, in its error box.
    prepareUserFolder(webWorkDir);
    // Closing the main window ends the program: the page says so and offers
    // a new start.
    services.exit = [](int status) { norumitoProgramEnded(status); };

    static Application app(services);
    app.start();
    if (afterStart)
        afterStart(app);
    norumitoProgramStarted();
    return QApplication::exec();
}
