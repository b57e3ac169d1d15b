// The smallest Qt Widgets + Multimedia program to compare against: one empty
// window of the main window's size and one sound effect loaded.
#include "probe_common.h"

#include <QApplication>
#include <QSoundEffect>
#include <QUrl>
#include <QWidget>

#include <string_view>

int main(int argc, char **argv)
{
    static probe::FirstPaint watcher(probe::idleMode(argc, argv));
    QApplication app(argc, argv);
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(QStringLiteral("MP0.wav")));
    QWidget window;
    window.setFixedSize(632, 373);
    window.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
