#pragma once

#include "platform/services.h"

#include <memory>

// What a screen reader says for the program in a real run, one file for each
// system, chosen when the program is built. On Linux (announce_unix.cpp) and
// on Windows (announce_windows.cpp) through Qt's accessibility, which reaches
// Orca over AT-SPI and Narrator over UI Automation; in the browser
// (announce_web.cpp) through the page's live regions, which ChromeVox and
// VoiceOver read.
//
// The screen readers of this Qt speak an announcement after what they are
// saying, whatever its politeness, and a move of the focus cuts it short. The
// desktop sides therefore hand it over only once the window that will hold
// the focus is active (announcequeue.h), after what the focus itself says.
std::unique_ptr<Announcer> makeSystemAnnouncer();
