#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What both programs (the pupil's and the teacher's) meet at a console: their
// arguments and their printed lines, the same on every system.

// Both programs are windowed programs on Windows, so that no console window
// opens behind them when they are started from the Start menu. Started from a
// console (cmd, PowerShell), they still print there: this attaches standard
// output and standard error to the console of the program that started them,
// unless they already go somewhere (a file or a pipe), and has the console
// show the UTF-8 the programs write, restoring its code page when the program
// ends. Elsewhere it does nothing. Call it first thing in main().
void useParentConsole();

// The arguments after the program's name. On Windows they are read from the
// system's wide-character command line, so that a file name in Japanese
// arrives whole whatever code page the machine uses.
QStringList programArguments(int argc, char **argv);

// A printed line's bytes: UTF-8 on Windows (see useParentConsole), the
// locale's encoding elsewhere.
QByteArray consoleBytes(const QString &text);

// Opens /dev/null on standard input, output and error where they are closed
// (a program started with ">&-"). Otherwise the next file the program or Qt
// opens gets that descriptor number, and printed lines or a PDF meant for
// standard output end up in it. Call it first thing in main(), before Qt
// starts. On Windows it does nothing (a missing standard handle is
// useParentConsole's matter there).
void ensureStandardDescriptors();
