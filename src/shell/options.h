#pragma once

#include "platform/start/qtstart.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

// The command line of norumito. Without an option the program works in the
// current folder; --user-folder makes it work in the per-user data folder.
// Qt's own options (-platform offscreen, -display :1, ...) are accepted as
// by any Qt program and left to the application object.
struct ProgramOptions
{
    enum class Action { Run, Help, Version, Usage };
    Action action = Action::Run;
    bool userFolder = false;
    // For Usage: what was wrong, in one line.
    QString problem;
    // Qt's own options, which decide where the windows open.
    QtArguments qt;
};

// Reads the arguments after the program name. It needs no application
// object, so --help, --version and a wrong option are answered without a
// display.
ProgramOptions parseOptions(const QStringList &args);

// The text of --help (also shown, on standard error, after a wrong option).
QString usageText();
// The text of --version.
QString versionText();

// Exit status after --help and --version, and after a wrong option.
constexpr int exitOk = 0;
constexpr int exitUsage = 2;
