#pragma once

#include "platform/services.h"

#include <memory>

// The system's sound output for a real run, one file for each system, chosen
// when the program is built: Qt Multimedia on Linux and macOS
// (audio_unix.cpp), the Windows Media Control Interface on Windows
// (audio_windows.cpp), Web Audio in the browser (audio_web.cpp, with
// web/sound.js). All check the file first (wavfile.h), so a missing or broken
// sound file reads the same everywhere; what the system's player itself
// reports comes in its own words.
std::unique_ptr<AudioOutput> makeSystemAudioOutput();
