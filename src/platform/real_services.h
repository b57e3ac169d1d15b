#pragma once

#include "platform/services.h"

#include <QMessageBox>

#include <chrono>
#include <memory>

class QInputDialog;

// The services of a real run: precise timers on the Qt event loop, Qt's modal
// dialogs, the system's sound (platform/sound/audio.h), the screen reader's
// announcements (platform/announce/announce.h), the current directory and
// QCoreApplication::exit.
class RealServices
{
public:
    RealServices();
    ~RealServices();
    Services &services() { return m_services; }

private:
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<AudioOutput> m_audio;
    std::unique_ptr<Announcer> m_announcer;
    Services m_services;
};

// Exposed for the timing benchmark and the real-sound test. Each wait the
// timers arm is at most `longestWait` (0: any length); without it, the
// longest wait of the system the program is built for (in the browser 100 ms,
// on the desktop any length).
std::unique_ptr<Clock> makePreciseClock();
std::unique_ptr<Clock> makePreciseClock(std::chrono::milliseconds longestWait);
// Qt's modal boxes, each keeping the rest of a double press off itself by
// `clock` (exposed for the tests, which drive it with the virtual clock).
std::unique_ptr<Dialogs> makeQtDialogs(Clock &clock);

// The width a box needs for `caption` to be read whole in the title bar a
// window manager puts on it.
int captionWidth(const QString &caption);

// The boxes of a real run, built but not shown: the message box and the error
// box (with the error icon) with the program title as caption, and the input
// box. Each is at least as wide as its caption needs. Exposed for the tests.
std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const QString &text, QWidget *parent);
std::unique_ptr<QInputDialog> makeInputBox(const QString &caption, const QString &prompt, const QString &initial,
                                           QWidget *parent);

// The installed copy's shared data folder (share/norumito beside the bin folder
// the program runs from), or an empty text when there is none.
QString installedDataFolder();
