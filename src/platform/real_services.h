#pragma once

#include "platform/services.h"

#include <memory>

// The services of a real run: precise timers on the Qt event loop, Qt's modal
// dialogs, sound through Qt Multimedia, the current directory and QCoreApplication::exit.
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
    Services m_services;
};

// Exposed for the timing benchmark and the real-sound test.
std::unique_ptr<Clock> makePreciseClock();
std::unique_ptr<AudioOutput> makeQtAudioOutput();

// The installed copy's shared data folder (share/norumito beside the bin folder
// the program runs from), or an empty text when there is none.
QString installedDataFolder();
