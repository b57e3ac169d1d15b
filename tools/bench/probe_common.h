#pragma once

// Shared by the two start-up probes: watches the first paint of a window,
// prints how long the process took to get there and its peak memory, and in
// idle mode the CPU time used over the next ten idle seconds.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <sys/resource.h>

namespace probe {

inline long long monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

inline double cpuMs()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

// The peak resident size of this program. getrusage() is no use here: after
// fork and exec it still reports the parent's peak.
inline long peakRssKb()
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb;
}

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(bool idle) : m_idle(idle) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // After this paint has been delivered.
            QTimer::singleShot(0, this, [this] { painted(); });
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void painted()
    {
        std::printf("painted_ns=%lld peak_rss_kb=%ld\n", monotonicNs(), peakRssKb());
        std::fflush(stdout);
        if (!m_idle) {
            QCoreApplication::exit(0);
            return;
        }
        const double before = cpuMs();
        QTimer::singleShot(10000, this, [before] {
            std::printf("idle_cpu_ms=%.2f\n", cpuMs() - before);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    bool m_idle;
    bool m_seen = false;
};

inline bool hasOption(int argc, char **argv, std::string_view option)
{
    for (int i = 1; i < argc; ++i)
        if (option == argv[i])
            return true;
    return false;
}

inline bool idleMode(int argc, char **argv)
{
    return hasOption(argc, argv, "--idle");
}

} // namespace probe
