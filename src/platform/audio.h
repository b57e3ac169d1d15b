#pragma once

#include "platform/services.h"

#include <memory>

// The system's sound output for a real run: Qt Multimedia on Linux
// (audio_qt.cpp), the Windows Media Control Interface on Windows
// (audio_mci.cpp), chosen when the program is built. Both check the file
// first (wavfile.h), so a missing or broken sound file reads the same
// everywhere; what the system's player itself reports comes in its own words.
std::unique_ptr<AudioOutput> makeSystemAudioOutput();
