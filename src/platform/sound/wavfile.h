#pragma once

#include <QString>

// The check every sound output (audio_*.cpp) makes before it opens a sound
// file, so that a missing or broken file is reported with the same text on
// every system.

// Checks that a file is a RIFF/WAVE file with a format and a data chunk. On
// failure gives the media failure text for the case: "not found" for a name
// that is no regular file (nothing there, a folder, a named pipe, a device),
// which is never opened; "cannot be played" for a file that is no such WAV.
bool checkWavFile(const QString &path, QString *failureText);

// The same check as a sound output makes it before opening a file: raises the
// media failure text when the file will not play.
void requireWavFile(const QString &path);
