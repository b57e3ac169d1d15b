// The smallest Qt Widgets + Multimedia program to compare against: one empty
// window of the main window's size and one sound effect loaded. With --fonts
// it also shows one short text in each of the three fonts the program's layout
// uses, which is most of what the program adds (the Japanese fonts are large).
#include "probe_common.h"

#include <QApplication>
#include <QLabel>
#include <QSoundEffect>
#include <QUrl>
#include <QWidget>

int main(int argc, char **argv)
{
    static probe::FirstPaint watcher(probe::idleMode(argc, argv));
    QApplication app(argc, argv);
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(QStringLiteral("MP0.wav")));
    QWidget window;
    window.setFixedSize(632, 373);
    if (probe::hasOption(argc, argv, "--fonts")) {
        int top = 8;
        for (const char *family : {"IPAPGothic", "IPAGothic", "Liberation Serif"}) {
            auto *label = new QLabel(QStringLiteral("重さ長さ t>kg"), &window);
            QFont font(QString::fromLatin1(family));
            font.setPixelSize(16);
            label->setFont(font);
            label->move(8, top);
            top += 24;
        }
    }
    window.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
