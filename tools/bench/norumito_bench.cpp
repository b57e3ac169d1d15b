// Measures the program: how precisely its time limits end (the real timer
// path, driven through the real windows), how fast it starts and how much
// memory it takes against a minimal Qt Widgets + Multimedia program, and how
// much CPU it uses while idle. Run it through ./bench.sh.
#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "platform/real_services.h"
#include "platform/tickrecord.h"
#include "probe_common.h"
#include "shell/application.h"
#include "support/fakes.h"
#include "support/pupil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

// The ticks of the measured runs' timers, each with its lateness against its
// nominal time; set up in main().
TickRecordingClock *recorder = nullptr;

void waitForTicks(std::size_t count)
{
    while (recorder->ticks().size() < count)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double maximum(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

struct ProbeResult
{
    double startupMs = 0;
    double peakRssKb = 0;
    double idleCpuMs = -1;
};

ProbeResult runProbe(const QString &program, const QString &workDir, bool idle, const QStringList &options = {})
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long started = probe::monotonicNs();
    p.start(program, idle ? options + QStringList{QStringLiteral("--idle")} : options);
    if (!p.waitForFinished(idle ? 40000 : 20000)) {
        p.kill();
        std::fprintf(stderr, "%s did not finish (an error box waiting for a click?)\n", qPrintable(program));
        std::exit(1);
    }
    ProbeResult r;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        long long ns = 0;
        long rss = 0;
        double cpu = 0;
        if (std::sscanf(line.constData(), "painted_ns=%lld peak_rss_kb=%ld", &ns, &rss) == 2) {
            r.startupMs = (ns - started) / 1e6;
            r.peakRssKb = static_cast<double>(rss);
        } else if (std::sscanf(line.constData(), "idle_cpu_ms=%lf", &cpu) == 1) {
            r.idleCpuMs = cpu;
        }
    }
    return r;
}

// Measures that missed their targets; bench.sh fails when there is one.
int missed = 0;

// One row of the table. A row with a target says ok or MISS; a row without
// one (an empty target) is a figure for the reader.
void row(const char *what, double median, double max, const char *target, bool ok)
{
    const bool hasTarget = target[0] != '\0';
    if (hasTarget && !ok)
        ++missed;
    std::printf("| %-44s | %9.2f | %9.2f | %-14s | %-4s |\n", what, median, max, target,
                hasTarget ? (ok ? "ok" : "MISS") : "");
}

} // namespace

int main(int argc, char **argv)
{
    // The bench and its probes stand for programs in a desktop session, which
    // has a runtime folder; without one Qt warns at every start.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QApplication qapp(argc, argv);
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString soundDir = QStringLiteral(NORUMITO_SOUND_DIR);

    QTemporaryDir work;
    for (const char *name : {"MP0.wav", "MP1.wav", "MP2.wav"})
        QFile::copy(QDir(soundDir).filePath(QString::fromLatin1(name)), work.filePath(QString::fromLatin1(name)));
    {
        QFile data(work.filePath(QStringLiteral("Data.txt")));
        data.open(QIODevice::WriteOnly);
        data.write("A");
    }

    // Time limits through the real windows and the real timer path.
    // The tests' fakes stand in for the pupil at the boxes and for the sound
    // device: boxes close at once, sound files are checked as the real
    // backend checks them and nothing is heard. Both note the time since the
    // bench started.
    const std::unique_ptr<Clock> precise = makePreciseClock();
    TickRecordingClock clock(*precise, 1000);
    recorder = &clock;
    const auto benchStart = SteadyClock::now();
    const TimeSource sinceStart = [benchStart] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - benchStart).count();
    };
    ScriptedDialogs dialogs(sinceStart);
    RecordingAudio audio(sinceStart);
    RecordingAnnouncer announcer(sinceStart);
    Services services;
    services.clock = &clock;
    services.dialogs = &dialogs;
    services.audio = &audio;
    services.announcer = &announcer;
    services.workDir = work.path();
    services.exit = [](int) {};
    Application app(services);
    app.start();

    const int drillRuns = 3;
    std::fprintf(stderr, "drill time-up: %d runs of 10 s...\n", drillRuns);
    std::vector<double> drillLate;
    for (int run = 0; run < drillRuns; ++run) {
        recorder->clear();
        pupil::reset(*app.F_Main);
        pupil::next(*app.F_Main);
        waitForTicks(1);
        drillLate.push_back(recorder->ticks().front().latenessMs);
    }

    const int countdownRuns = 3;
    std::fprintf(stderr, "self-study countdown: %d runs of 7 ticks...\n", countdownRuns);
    std::vector<double> tickLate, drift;
    app.F_Main->hideForm();
    for (int run = 0; run < countdownRuns; ++run) {
        app.F_Jishu->showForm();
        recorder->clear();
        pupil::reset(*app.F_Jishu);
        pupil::next(*app.F_Jishu);
        std::vector<TickRecord> countdown;
        while (countdown.size() < 7) {
            waitForTicks(recorder->ticks().size() + 1);
            if (recorder->ticks().back().period == 1000)
                countdown.push_back(recorder->ticks().back());
        }
        for (const TickRecord &t : countdown)
            tickLate.push_back(t.latenessMs);
        drift.push_back(countdown.back().latenessMs - countdown.front().latenessMs);
        pupil::close(*app.F_Jishu);
    }

    // An error box in the measured runs means they did not run as meant.
    for (const QString &text : dialogs.errors())
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));

    // Start-up and memory, the program and the minimal program in turn.
    // One start varies by about 7 ms from the next on two cores; with 41
    // starts of each the medians, and so the ratios, are steady to about
    // 0.03, so that the verdict does not turn on chance.
    const int startRuns = 41;
    std::fprintf(stderr, "start-up: %d runs each...\n", startRuns);
    std::vector<double> progStart, minStart, progRss, minRss, fontStart, fontRss;
    const QStringList withFonts{QStringLiteral("--fonts")};
    const QString progPath = QDir(binDir).filePath(QStringLiteral("norumito-probe"));
    const QString minPath = QDir(binDir).filePath(QStringLiteral("norumito-minimal"));
    runProbe(progPath, work.path(), false); // warm the file cache for both
    runProbe(minPath, work.path(), false);
    for (int run = 0; run < startRuns; ++run) {
        ProbeResult p = runProbe(progPath, work.path(), false);
        ProbeResult m = runProbe(minPath, work.path(), false);
        ProbeResult f = runProbe(minPath, work.path(), false, withFonts);
        fontStart.push_back(f.startupMs);
        fontRss.push_back(f.peakRssKb / 1024);
        progStart.push_back(p.startupMs);
        minStart.push_back(m.startupMs);
        progRss.push_back(p.peakRssKb / 1024);
        minRss.push_back(m.peakRssKb / 1024);
    }

    std::fprintf(stderr, "idle CPU: 10 s...\n");
    const ProbeResult idle = runProbe(progPath, work.path(), true);

    const double startRatio = median(progStart) / median(minStart);
    const double rssRatio = median(progRss) / median(minRss);
    std::printf("\n| %-44s | %9s | %9s | %-14s | %-4s |\n", "measure", "median", "max", "target", "");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(11, '-').c_str(),
                std::string(11, '-').c_str(), std::string(16, '-').c_str(), std::string(6, '-').c_str());
    row("drill time-up lateness vs 10 s (ms)", median(drillLate), maximum(drillLate), "<=2 / <=10",
        median(drillLate) <= 2 && maximum(drillLate) <= 10);
    row("countdown tick lateness vs 1 s (ms)", median(tickLate), maximum(tickLate), "<=2 / <=10",
        median(tickLate) <= 2 && maximum(tickLate) <= 10);
    row("countdown drift over 7 ticks (ms)", median(drift), maximum(drift), "<=5", maximum(drift) <= 5);
    row("start-up, program (ms)", median(progStart), maximum(progStart), "", true);
    row("start-up, minimal Qt program (ms)", median(minStart), maximum(minStart), "", true);
    // Against the empty window, a figure only: most of what the program adds
    // is the layout's Japanese fonts, which the next comparison includes.
    row("start-up ratio program / minimal", startRatio, startRatio, "", true);
    row("peak memory, program (MiB)", median(progRss), maximum(progRss), "", true);
    row("peak memory, minimal Qt program (MiB)", median(minRss), maximum(minRss), "", true);
    row("peak memory ratio program / minimal", rssRatio, rssRatio, "", true);
    const double fontStartRatio = median(progStart) / median(fontStart);
    const double fontRssRatio = median(progRss) / median(fontRss);
    row("start-up, minimal + the three fonts (ms)", median(fontStart), maximum(fontStart), "", true);
    row("peak memory, minimal + the three fonts (MiB)", median(fontRss), maximum(fontRss), "", true);
    // The program draws some forty controls in its fonts at the first paint
    // and holds one copy per folder; README ("Performance") shows where
    // the difference goes.
    row("start-up ratio program / minimal + fonts", fontStartRatio, fontStartRatio, "<=1.25", fontStartRatio <= 1.25);
    row("peak memory ratio program / minimal + fonts", fontRssRatio, fontRssRatio, "<=1.15", fontRssRatio <= 1.15);
    row("CPU while idle for 10 s (ms)", idle.idleCpuMs, idle.idleCpuMs, "<=20",
        idle.idleCpuMs >= 0 && idle.idleCpuMs <= 20);
    if (missed > 0) {
        std::fprintf(stderr, "bench: %d measure%s missed %s target\n", missed, missed == 1 ? "" : "s",
                     missed == 1 ? "its" : "their");
        return 1;
    }
    return 0;
}
