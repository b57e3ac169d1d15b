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

inline long peakRssKb()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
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

inline bool idleMode(int argc, char **argv)
{
    return argc > 1 && std::string_view(argv[1]) == "--idle";
}

} // namespace probe
