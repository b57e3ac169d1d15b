#include "platform/real_services.h"

#include "platform/announce/announce.h"
#include "platform/sound/audio.h"
#include "platform/boxplace.h"
#include "platform/start/console.h"
#include "platform/error.h"
#include "platform/form.h"
#include "platform/inputguard.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QBoxLayout>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

using SteadyClock = std::chrono::steady_clock;

// A periodic timer that keeps to its nominal tick times. The event loop's
// poll() may be late by 0.1 % of its timeout, so a long wait is armed to end a
// little early and the last short stretch is armed separately; each tick is
// scheduled from the previous nominal time, not from when it was delivered.
//
// With a longest wait, no single wait is armed longer than that: a long
// stretch becomes a row of short ones, each armed afresh from the clock. In
// the browser Qt hands the loop's next timer to the page as one native
// setTimeout, and Firefox fires a long one late by up to an eighth of its
// delay (its timer thread sleeps in steps of about a second): the drill's
// ten seconds ended up to a second late there. Short waits are on time in
// every engine, at the cost of a wake-up every step while a timer runs.
class PreciseTimerEngine final : public TimerEngine
{
public:
    PreciseTimerEngine(std::function<void()> onTick, std::chrono::milliseconds longestWait)
        : m_onTick(std::move(onTick)),
          m_longestWait(longestWait)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
    }

    void start(int ms) override
    {
        m_period = std::chrono::milliseconds(ms);
        m_due = SteadyClock::now() + m_period;
        ++m_generation;
        arm();
    }

    void stop() override
    {
        ++m_generation;
        m_timer.stop();
    }

private:
    static constexpr auto lastStretch = std::chrono::milliseconds(20);

    void arm()
    {
        using namespace std::chrono;
        const auto left = m_due - SteadyClock::now();
        milliseconds wait{0};
        if (left <= nanoseconds::zero())
            wait = milliseconds(0);
        else if (left > 2 * lastStretch)
            wait = duration_cast<milliseconds>(left - lastStretch);
        else
            wait = ceil<milliseconds>(left);
        if (m_longestWait > milliseconds::zero() && wait > m_longestWait)
            wait = m_longestWait;
        m_timer.start(static_cast<int>(wait.count()));
    }

    void fire()
    {
        if (SteadyClock::now() < m_due) {
            arm();
            return;
        }
        const auto generation = m_generation;
        m_due += m_period;
        m_onTick();
        // The handler may have stopped or restarted the timer.
        if (generation == m_generation)
            arm();
    }

    std::function<void()> m_onTick;
    const std::chrono::milliseconds m_longestWait;
    QTimer m_timer;
    std::chrono::milliseconds m_period{0};
    SteadyClock::time_point m_due;
    quint64 m_generation = 0;
};

class PreciseClock final : public Clock
{
public:
    explicit PreciseClock(std::chrono::milliseconds longestWait) : m_longestWait(longestWait) {}
    std::unique_ptr<TimerEngine> createTimer(std::function<void()> onTick) override
    {
        return std::make_unique<PreciseTimerEngine>(std::move(onTick), m_longestWait);
    }
    qint64 msecsSinceMidnight() override { return QTime::currentTime().msecsSinceStartOfDay(); }
    QDate today() override { return QDate::currentDate(); }

private:
    const std::chrono::milliseconds m_longestWait;
};

class QtDialogs final : public Dialogs
{
public:
    explicit QtDialogs(Clock &clock) : m_clock(clock) {}

    void message(const QString &text) override
    {
        run(*makeMessageBox(QMessageBox::NoIcon, text, QApplication::activeWindow()));
    }
    void error(const QString &text) override
    {
        // Also on standard error, so that a teacher who starts the program from
        // a terminal, or reads the session log, sees what went wrong.
        std::fprintf(stderr, "norumito: %s\n", consoleBytes(text).constData());
        std::fflush(stderr);
        run(*makeMessageBox(QMessageBox::Critical, text, QApplication::activeWindow()));
    }
    QString input(const QString &caption, const QString &prompt, const QString &initial) override
    {
        const auto box = makeInputBox(caption, prompt, initial, QApplication::activeWindow());
        return run(*box) == QDialog::Accepted ? box->textValue() : initial;
    }

private:
    // Every box opens right under the key or the click that asked for it: a
    // double press must not close it before the pupil has seen it. Over a
    // window that keeps a control in sight, it opens below that control.
    int run(QDialog &box)
    {
        if (const auto *form = dynamic_cast<const Form *>(box.parentWidget()); form && form->keptInSightOfBoxes())
            new BoxBelow(&box, form->keptInSightOfBoxes());
        const JustShownGuard guard(m_clock, &box);
        return box.exec();
    }

    Clock &m_clock;
};

} // namespace

int captionWidth(const QString &caption)
{
    // A window manager shows the program's name in place of an empty caption.
    const QString shown = caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
    // Title bars draw their caption in bold, in the title font or the window
    // text's font, whichever is larger.
    int text = 0;
    int line = 0;
    for (QFont font : {QFontDatabase::systemFont(QFontDatabase::TitleFont), QApplication::font()}) {
        font.setBold(true);
        const QFontMetrics metrics(font);
        text = std::max(text, metrics.horizontalAdvance(shown));
        line = std::max(line, metrics.height());
    }
    // Besides the caption the title bar holds the window icon and up to three
    // buttons, each about a line and a half wide, and a margin at either end.
    const int button = line + line / 2;
    return text + 4 * button + 2 * line;
}

namespace {

// Both boxes size themselves from their layout's minimum whenever they are
// shown, whatever minimum width they are given: an empty item as wide as the
// caption needs widens the layout and leaves the text and the buttons as they are.
void widenForCaption(QDialog &box, const QString &caption)
{
    QLayout *layout = box.layout();
    if (!layout)
        return;
    const QMargins margins = layout->contentsMargins();
    auto *room = new QSpacerItem(captionWidth(caption) - margins.left() - margins.right(), 0, QSizePolicy::Minimum,
                                 QSizePolicy::Fixed);
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
    else if (auto *column = qobject_cast<QBoxLayout *>(layout))
        column->addSpacerItem(room);
    else
        delete room;
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(QMessageBox::Icon icon, const QString &text, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(icon, programTitle(), text, QMessageBox::Ok, parent);
    widenForCaption(*box, programTitle());
    return box;
}

std::unique_ptr<QInputDialog> makeInputBox(const QString &caption, const QString &prompt, const QString &initial,
                                           QWidget *parent)
{
    auto box = std::make_unique<QInputDialog>(parent);
    box->setWindowTitle(caption);
    box->setLabelText(prompt);
    box->setTextValue(initial);
    box->setInputMode(QInputDialog::TextInput);
    if (auto *edit = box->findChild<QLineEdit *>())
        edit->setMaxLength(255);
    // The one input box asks for a capital letter: a touch screen's keyboard
    // offers capitals, and no word suggestions or corrections. (The box's
    // field takes its hints from the box.)
    box->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText | Qt::ImhLatinOnly);
    // The input box lays itself out only when first asked for its size.
    box->sizeHint();
    widenForCaption(*box, caption);
    return box;
}

QString installedDataFolder()
{
    // Found from the program's own place, so that an installed copy under any
    // prefix, or staged under DESTDIR, finds its sounds.
    const QDir dir(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(NORUMITO_DATA_FROM_BIN)));
    return dir.exists() ? dir.absolutePath() : QString();
}

std::unique_ptr<Clock> makePreciseClock(std::chrono::milliseconds longestWait)
{
    return std::make_unique<PreciseClock>(longestWait);
}

std::unique_ptr<Clock> makePreciseClock()
{
    // The system's longest wait, set by the build (CMakeLists.txt): 0, none,
    // on the desktop.
    return makePreciseClock(std::chrono::milliseconds(NORUMITO_LONGEST_TIMER_WAIT_MS));
}

std::unique_ptr<Dialogs> makeQtDialogs(Clock &clock)
{
    return std::make_unique<QtDialogs>(clock);
}

RealServices::RealServices()
    : m_clock(makePreciseClock()),
      m_dialogs(makeQtDialogs(*m_clock)),
      m_audio(makeSystemAudioOutput()),
      m_announcer(makeSystemAnnouncer())
{
    m_services.clock = m_clock.get();
    m_services.dialogs = m_dialogs.get();
    m_services.audio = m_audio.get();
    m_services.announcer = m_announcer.get();
    m_services.workDir = QDir::currentPath();
    m_services.dataDir = installedDataFolder();
    m_services.exit = [](int status) { QCoreApplication::exit(status); };
}

RealServices::~RealServices() = default;
