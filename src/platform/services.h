#pragma once

#include <QByteArray>
#include <QDate>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The replaceable parts of the platform. main() builds the real ones
// (real_services.h); tests build fakes. No window reaches for a global clock,
// dialog, sound device or file path: everything comes through Services.

// One running timer: periodic ticks every `ms` from start(), scheduled from
// their nominal times so that they do not drift.
class TimerEngine
{
public:
    virtual ~TimerEngine() = default;
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
};

class Clock
{
public:
    virtual ~Clock() = default;
    virtual std::unique_ptr<TimerEngine> createTimer(std::function<void()> onTick) = 0;
    // Time of day in milliseconds since midnight (seeds the random generator).
    virtual qint64 msecsSinceMidnight() = 0;
    virtual QDate today() = 0;
};

// Modal boxes. The caption of the message box and the error box is the program title.
class Dialogs
{
public:
    virtual ~Dialogs() = default;
    virtual void message(const QString &text) = 0;
    // Shows `text` as given: the caller (the guard) has applied the full-stop rule.
    virtual void error(const QString &text) = 0;
    // OK gives the text in the field; Cancel or closing the box gives `initial`.
    virtual QString input(const QString &caption, const QString &prompt, const QString &initial) = 0;
};

// One opened sound file, ready to play without waiting.
class AudioClip
{
public:
    virtual ~AudioClip() = default;
    virtual void play() = 0;
    // Whether the sound is being heard right now.
    virtual bool isPlaying() const = 0;
};

class AudioOutput
{
public:
    virtual ~AudioOutput() = default;
    // Opens a WAV file; raises AppError with the media failure text when the
    // file is missing, is no playable WAV or no sound device is there.
    virtual std::unique_ptr<AudioClip> open(const QString &path) = 0;
    // The system's default beep, without waiting.
    virtual void beep() = 0;
};

// What a screen reader says for the program: a text that appeared on screen
// and that the focus does not already say (the prompt, TIME UP and the
// answer). The focus never moves for it.
class Announcer
{
public:
    // Polite: after what the screen reader is saying. Assertive: at once.
    enum class Politeness { Polite, Assertive };

    virtual ~Announcer() = default;
    virtual void announce(const QString &text, Politeness politeness) = 0;
};

// Texts that appear together on screen, as one announcement: those that are
// not empty, in the order given, a space between them.
QString shownTogether(const QStringList &texts);

// A mouse press that a window of the program acted on: where on the screen
// and when, as the clock's time of day (-1: none).
struct PointerPress
{
    QPoint pos;
    qint64 at = -1;
};

struct Services
{
    Clock *clock = nullptr;
    Dialogs *dialogs = nullptr;
    AudioOutput *audio = nullptr;
    Announcer *announcer = nullptr;
    // The working directory: Data.txt is resolved against it, and so are the
    // sound files first.
    QString workDir;
    // The installed copy's shared data folder (share/norumito), where the sound
    // files are found when the working directory has none; empty when there is none.
    QString dataDir;
    // Ends the event loop with this status (the main window was closed).
    std::function<void(int)> exit;
    // The last press a window acted on since the keyboard was last used,
    // shared by the windows: a window shown by that click knows where it was.
    PointerPress lastPress;

    QString pathOf(const QString &fileName) const;
    // The one place where a sound file is looked up: the working directory
    // first, then the data folder. When neither has it, the path in the working
    // directory, so that the failure names the file where it is expected.
    QString soundPath(const QString &fileName) const;
};

// "ノルミト変換": the caption of every message box and error box.
const QString &programTitle();

// "ノルミトの練習（MADE BY ソラネコ塾）": the caption of the main and the
// self-study windows.
const QString &drillCaption();
