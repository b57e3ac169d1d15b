#include "support/fakes.h"

#include "platform/error.h"
#include "platform/sound/soundcue.h"
#include "platform/sound/wavfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstdio>

#ifdef Q_OS_WIN
// The Windows build's tests run under Wine, where Qt's Windows event loop can
// stall the events posted to it: when a loop nested inside a handler takes
// Qt's message for posted events, Qt leaves their delivery to a timer of its
// own that the outer loop, already past its own delivery and waiting, skips
// by design (qeventdispatcher_win.cpp, "Skip timer event intended for use
// inside foreign loop"), so it waits on until some other message comes. A
// test that acts on a box through a queued call waited so for Qt's next
// 30-second timer (QPixmapCache's): two minutes of tst_boxes. A timer of
// Qt's own that does nothing is such a message every 20 ms: the loop then
// returns, and its next pass delivers what was posted. It runs on the real
// clock and touches nothing the tests' virtual clock drives.
namespace {
void startWineNudge()
{
    auto *nudge = new QTimer(QCoreApplication::instance());
    nudge->setTimerType(Qt::CoarseTimer);
    QObject::connect(nudge, &QTimer::timeout, nudge, [] {});
    nudge->start(20);
}
} // namespace
Q_COREAPP_STARTUP_FUNCTION(startWineNudge)
#endif

// ---- VirtualClock ----------------------------------------------------------

struct VirtualClock::Engine : TimerEngine
{
    // The clock keeps a bare pointer until the destructor takes it out, so it must outlive its
    // timers.
    Engine(VirtualClock &c, std::function<void()> t) : clock(c), tick(std::move(t)) { clock.m_engines.push_back(this); }
    ~Engine() override
    {
        auto &v = clock.m_engines;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Starting a running timer again begins a fresh period from the present virtual time and puts
    // it behind others due at the same moment.
    void start(int ms) override
    {
        running = true;
        period = ms;
        due = clock.m_now + ms;
        sequence = ++clock.m_sequence;
    }
    void stop() override { running = false; }

    VirtualClock &clock;
    std::function<void()> tick;
    bool running = false;
    bool firing = false;
    int period = 0;
    qint64 due = 0;
    quint64 sequence = 0;
};

std::unique_ptr<TimerEngine> VirtualClock::createTimer(std::function<void()> onTick)
{
    return std::make_unique<Engine>(*this, std::move(onTick));
}

void VirtualClock::advanceTo(qint64 t)
{
    for (;;) {
        // Each pass searches afresh, because the handler just run may have started, stopped or
        // created timers. A 100 ms timer started at 0 and advanced to 250 fires at 100 and 200,
        // then waits for 300.
        Engine *next = nullptr;
        for (Engine *e : m_engines) {
            // A timer whose handler is still running does not fire again
            // until it returns, as with the event loop's timers.
            if (!e->running || e->firing || e->due > t)
                continue;
            // On equal due times the lower sequence goes first. If A (50 ms) is started before B
            // (100 ms), A's tick at 50 renumbers it, so at 100 B fires before A.
            if (!next || e->due < next->due || (e->due == next->due && e->sequence < next->sequence))
                next = e;
        }
        if (!next)
            break;
        // A handler may have advanced the clock past this due time already; the maximum keeps time
        // from running backwards.
        m_now = std::max(m_now, next->due);
        // The next tick is due one period after this one's nominal time.
        next->due += next->period;
        // Rescheduled before the handler runs, so that a start or stop made inside it has the last
        // word.
        next->sequence = ++m_sequence;
        next->firing = true;
        // The engine may be destroyed by its own handler only at program end;
        // tests never do that, so it is safe to touch it afterwards.
        next->tick();
        next->firing = false;
    }
    m_now = std::max(m_now, t);
}

int VirtualClock::runningTimers() const
{
    return static_cast<int>(
        std::count_if(m_engines.begin(), m_engines.end(), [](const Engine *e) { return e->running; }));
}

// ---- ScriptedDialogs -------------------------------------------------------

ScriptedDialogs::Step ScriptedDialogs::takeStep()
{
    if (m_steps.empty())
        return {};
    // The step leaves the queue before its action runs, so a box opened from within that action
    // takes the following step.
    Step s = std::move(m_steps.front());
    m_steps.pop_front();
    return s;
}

void ScriptedDialogs::show(Box &box, Step step)
{
    boxes.push_back(box);
    // Boxes can nest: closing an inner one must leave the flag set for the outer one.
    const bool wasOpen = open;
    open = true;
    if (step.whileOpen)
        step.whileOpen(boxes.back());
    open = wasOpen;
}

void ScriptedDialogs::message(const QString &text)
{
    Box box{Box::Message, programTitle(), text, {}, m_now()};
    show(box, takeStep());
}

void ScriptedDialogs::error(const QString &text)
{
    Box box{Box::Error, programTitle(), text, {}, m_now()};
    show(box, takeStep());
}

QString ScriptedDialogs::input(const QString &caption, const QString &prompt, const QString &initial)
{
    Box box{Box::Input, caption, prompt, initial, m_now()};
    Step step = takeStep();
    // Ends a caller that would ask for ever. The present box is not recorded yet, so with 1001
    // input boxes on record, answered or not, the next unanswered one aborts.
    if (!step.isInput && countOf(Box::Input) > 1000) {
        std::fputs("ScriptedDialogs: an input box keeps coming back with no answer queued\n", stderr);
        std::abort();
    }
    show(box, step);
    // Cancel gives back the initial text, just as OK on unchanged text does; a queued empty text
    // is a real answer and comes back empty.
    return step.inputAnswer.value_or(initial);
}

void ScriptedDialogs::whileNextBoxOpen(std::function<void(const Box &)> action)
{
    m_steps.push_back(Step{std::move(action), std::nullopt, false});
}

void ScriptedDialogs::answerNextInput(std::optional<QString> text, std::function<void(const Box &)> whileOpen)
{
    // Shares one queue with whileNextBoxOpen(), used up in order by boxes of any kind: a message
    // box that comes first takes this step and drops its answer.
    m_steps.push_back(Step{std::move(whileOpen), std::move(text), true});
}

QStringList ScriptedDialogs::errors() const
{
    QStringList list;
    for (const Box &b : boxes)
        if (b.kind == Box::Error)
            list << b.text;
    return list;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList list;
    for (const Box &b : boxes)
        if (b.kind == Box::Message)
            list << b.text;
    return list;
}

int ScriptedDialogs::countOf(Box::Kind kind) const
{
    return static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [kind](const Box &b) { return b.kind == kind; }));
}

// ---- RecordingAudio --------------------------------------------------------

class RecordingClip : public AudioClip
{
public:
    RecordingClip(RecordingAudio &audio, QString file) : m_audio(audio), m_file(std::move(file)) {}
    // Destroying the clip is what records its close, so the recorder must outlive its clips.
    ~RecordingClip() override { m_audio.events.push_back({RecordingAudio::Event::Close, m_file, m_audio.m_now()}); }
    void play() override
    {
        if (m_audio.failPlays)
            raiseError(errtext::cueNotOpen);
        m_audio.events.push_back({RecordingAudio::Event::Play, m_file, m_audio.m_now()});
    }
    bool isPlaying() const override { return false; }

private:
    RecordingAudio &m_audio;
    QString m_file;
};

std::unique_ptr<AudioClip> RecordingAudio::open(const QString &path)
{
    QString failure;
    if (!checkWavFile(path, &failure))
        raiseError(failure);
    const QString file = QFileInfo(path).fileName();
    events.push_back({Event::Open, file, m_now()});
    return std::make_unique<RecordingClip>(*this, file);
}

void RecordingAudio::beep()
{
    events.push_back({Event::Beep, {}, m_now()});
}

QStringList RecordingAudio::played() const
{
    QStringList list;
    for (const Event &e : events)
        if (e.kind == Event::Play)
            list << e.file;
    return list;
}

int RecordingAudio::beeps() const
{
    return count(Event::Beep);
}

int RecordingAudio::count(Event::Kind kind, const QString &file) const
{
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event &e) {
        return e.kind == kind && (file.isEmpty() || e.file == file);
    }));
}

QStringList RecordingAudio::openFiles() const
{
    // Replays the events: after two opens and one close of MP0.wav, one entry for it is left.
    QStringList open;
    for (const Event &e : events) {
        if (e.kind == Event::Open)
            open << e.file;
        else if (e.kind == Event::Close)
            open.removeOne(e.file);
    }
    return open;
}

// ---- RecordingAnnouncer ----------------------------------------------------

void RecordingAnnouncer::announce(const QString &text, Politeness politeness)
{
    events.push_back({text, politeness, m_now()});
}

QStringList RecordingAnnouncer::texts() const
{
    QStringList list;
    for (const Event &e : events)
        list << e.text;
    return list;
}

QStringList RecordingAnnouncer::takeNew()
{
    QStringList list;
    for (; m_taken < events.size(); ++m_taken)
        list << events[m_taken].text;
    return list;
}

// ---- TestServices ----------------------------------------------------------

TestServices::TestServices()
{
    if (!m_dir.isValid())
        qFatal("cannot make a temporary working folder");
    for (const char *name : {"MP0.wav", "MP1.wav", "MP2.wav"}) {
        const QString from = QDir(QStringLiteral(NORUMITO_SOUND_DIR)).filePath(QString::fromLatin1(name));
        if (!QFile::copy(from, path(QString::fromLatin1(name))))
            qFatal("cannot copy %s into the working folder", name);
    }
    m_services.clock = &clock;
    m_services.dialogs = &dialogs;
    m_services.audio = &audio;
    m_services.announcer = &announcer;
    m_services.workDir = m_dir.path();
    m_services.exit = [this](int status) { exitStatus = status; };
}

QString TestServices::path(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

void TestServices::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(path(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write a test file");
}

QByteArray TestServices::readFile(const QString &name) const
{
    QFile f(path(name));
    // A file that cannot be opened reads like an empty one; fileExists() tells a missing one
    // apart.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TestServices::fileExists(const QString &name) const
{
    return QFileInfo::exists(path(name));
}

void TestServices::removeFile(const QString &name)
{
    QFile::remove(path(name));
}
