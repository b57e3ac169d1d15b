#pragma once

#include "platform/services.h"

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Virtual time: it moves only when a test advances it. Due ticks fire in time
// order, also when a test advances the clock from inside an open box.
class VirtualClock : public Clock
{
public:
    std::unique_ptr<TimerEngine> createTimer(std::function<void()> onTick) override;
    qint64 msecsSinceMidnight() override { return (startOfDayMs + m_now) % (24 * 3600 * 1000); }
    QDate today() override { return date; }

    // Milliseconds since the test started.
    qint64 now() const { return m_now; }
    void advance(qint64 ms) { advanceTo(m_now + ms); }
    void advanceTo(qint64 t);
    // How many timers are running.
    int runningTimers() const;

    qint64 startOfDayMs = 9 * 3600 * 1000; // the test starts at 09:00:00.000
    QDate date{2024, 5, 7};

private:
    struct Engine;
    friend struct Engine;
    std::vector<Engine *> m_engines;
    qint64 m_now = 0;
    quint64 m_sequence = 0;
};

// Where the recording fakes read the time they write down (ms): the virtual
// clock in the tests, a real clock in the benchmark.
using TimeSource = std::function<qint64()>;

struct Box
{
    enum Kind { Message, Error, Input };
    Kind kind;
    QString caption;
    QString text; // the message, the error text or the input prompt
    QString initial;
    qint64 openedAt; // virtual ms
};

// Modal boxes that record themselves. A test queues what happens while each
// next box is open (it may advance the clock or look at the windows) and, for
// input boxes, the answer. A box with nothing queued closes at once (input
// boxes then give the Cancel result).
class ScriptedDialogs : public Dialogs
{
public:
    explicit ScriptedDialogs(VirtualClock &clock) : m_now([&clock] { return clock.now(); }) {}
    explicit ScriptedDialogs(TimeSource now) : m_now(std::move(now)) {}

    void message(const QString &text) override;
    void error(const QString &text) override;
    QString input(const QString &caption, const QString &prompt, const QString &initial) override;

    // What happens while the next box (of any kind) is open.
    void whileNextBoxOpen(std::function<void(const Box &)> action);
    // The answer of the next input box: a text for OK, nullopt for Cancel.
    void answerNextInput(std::optional<QString> text, std::function<void(const Box &)> whileOpen = {});

    std::vector<Box> boxes;
    bool open = false; // a box is open right now
    QStringList errors() const;
    QStringList messages() const;
    int countOf(Box::Kind kind) const;

private:
    struct Step
    {
        std::function<void(const Box &)> whileOpen;
        std::optional<QString> inputAnswer;
        bool isInput = false;
    };
    void show(Box &box, Step step);
    Step takeStep();
    TimeSource m_now;
    std::deque<Step> m_steps;
};

// Sound through a recorder: opening checks the real file in the working folder
// (so a missing or broken WAV fails like the real backend), plays and beeps are
// recorded with their virtual time.
class RecordingAudio : public AudioOutput
{
public:
    explicit RecordingAudio(VirtualClock &clock) : m_now([&clock] { return clock.now(); }) {}
    explicit RecordingAudio(TimeSource now) : m_now(std::move(now)) {}
    std::unique_ptr<AudioClip> open(const QString &path) override;
    void beep() override;

    struct Event
    {
        enum Kind { Open, Play, Close, Beep };
        Kind kind;
        QString file; // file name without folder
        qint64 at;
    };
    std::vector<Event> events;
    // When set, every play fails as a sound device that stopped working would.
    bool failPlays = false;

    QStringList played() const; // file names, in order
    int beeps() const;
    int count(Event::Kind kind, const QString &file = {}) const;
    QStringList openFiles() const; // cues open right now

private:
    friend class RecordingClip;
    TimeSource m_now;
};

// What a screen reader was told: each announcement with its politeness and
// its virtual time.
class RecordingAnnouncer : public Announcer
{
public:
    explicit RecordingAnnouncer(VirtualClock &clock) : m_now([&clock] { return clock.now(); }) {}
    explicit RecordingAnnouncer(TimeSource now) : m_now(std::move(now)) {}
    void announce(const QString &text, Politeness politeness) override;

    struct Event
    {
        QString text;
        Politeness politeness;
        qint64 at;
    };
    std::vector<Event> events;

    QStringList texts() const; // in order
    // The texts announced since the last call (all of them on the first).
    QStringList takeNew();

private:
    TimeSource m_now;
    std::size_t m_taken = 0;
};

// The fake services of one test: virtual clock, scripted dialogs, recording
// audio, a recording announcer and a temporary working folder holding the
// three sound files.
class TestServices
{
public:
    TestServices();
    Services &services() { return m_services; }

    void writeFile(const QString &name, const QByteArray &bytes);
    QByteArray readFile(const QString &name) const;
    bool fileExists(const QString &name) const;
    void removeFile(const QString &name);
    QString path(const QString &name) const;

    VirtualClock clock;
    ScriptedDialogs dialogs{clock};
    RecordingAudio audio{clock};
    RecordingAnnouncer announcer{clock};
    std::optional<int> exitStatus;

private:
    QTemporaryDir m_dir;
    Services m_services;
};
