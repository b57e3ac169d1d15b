#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

// What both programs (the pupil's and the teacher's) need around their Qt
// application object as they start: Qt's own command-line options told apart
// from theirs, Qt's own texts in Japanese, and a quiet start for a
// command-line tool. Whether a window can open at all is in display.h.

// The arguments of a Qt program, split into Qt's own options and the rest.
struct QtArguments
{
    // The program's own arguments, in their order; Qt's are taken out.
    QStringList own;
    // The values of -platform and -display, when given (Qt uses them in
    // place of QT_QPA_PLATFORM and DISPLAY).
    QString platform;
    QString display;
};

// Takes out the options every Qt program accepts (-platform NAME, -display
// NAME, -style NAME, -reverse, ... with one dash or two), which the
// application object reads for itself. `args` holds the arguments after the
// program name. A lone "--" ends the options: what follows is the program's.
QtArguments splitQtArguments(const QStringList &args);

// After QCommandLineParser::parse() failed on `args` (the arguments after the
// program name) with `options`: the first argument those options refuse, for
// the line "unknown option: ARGUMENT". Empty when no single one is refused.
QString refusedArgument(const QList<QCommandLineOption> &options, const QStringList &args);

// Loads Qt's own Japanese translation, so that Qt's buttons and dialogs
// (OK / キャンセル of an input box, the file and print dialogs) speak the
// program's language. Call once the application object exists. Gives false
// when the translation is not installed; Qt's texts then stay in English.
bool installQtJapanese();

// While one lives, the warning Qt's start-up prints when XDG_RUNTIME_DIR is
// not set is dropped; every other message goes on as before. A command-line
// tool started from a terminal without a desktop session never uses that
// folder, and the line would read to a teacher as a fault. Make one before
// such a tool's application object and keep it while the tool runs.
class RuntimeDirWarningFilter
{
public:
    RuntimeDirWarningFilter();
    ~RuntimeDirWarningFilter();
    RuntimeDirWarningFilter(const RuntimeDirWarningFilter &) = delete;
    RuntimeDirWarningFilter &operator=(const RuntimeDirWarningFilter &) = delete;
};
