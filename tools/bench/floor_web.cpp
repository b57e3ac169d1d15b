// The floor the browser bench measures the page's start against: an empty
// Qt Widgets window, one QWidget the size of the program's main window
// (windows/U_Main.cpp), with the three fonts the page carries loaded and the
// first one as the application's font. Built with the same Qt for the
// browser and put in the same page (cmake/web.cmake), it starts as the
// program does: what Qt, the fonts and the page cost before any window of
// the program is made. It tells the page it has started, as the program
// does, once its window is shown.
#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <emscripten.h>

EM_JS(void, floorStarted, (), {
    if (typeof Module.norumitoStarted == 'function')
        Module.norumitoStarted();
});

int main(int argc, char **argv)
{
    // As in the program, the application and its window live on after main()
    // has handed control back to the page.
    static QApplication app(argc, argv);
    QStringList families;
    for (const char *file : {":/fonts/ipagp.ttf", ":/fonts/ipag.ttf", ":/fonts/LiberationSerif-BoldItalic.ttf"})
        families << QFontDatabase::applicationFontFamilies(
            QFontDatabase::addApplicationFont(QString::fromLatin1(file)));
    if (!families.isEmpty()) {
        QFont font(families.front());
        font.setPixelSize(12);
        QApplication::setFont(font);
    }

    static QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.setFixedSize(632, 373);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.move(screen.center() - window.rect().center());
    // At its own size: show() would let the browser's platform fill the page.
    window.setVisible(true);
    floorStarted();
    return QApplication::exec();
}
