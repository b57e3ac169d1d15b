/*
 * Wraps each timer of an inner clock so that its ticks are measured on their way to the handler.
 * Starting a timer sets the reference time; each tick is compared with it, recorded, then passed
 * on.
 */
#include "platform/tickrecord.h"

#include <utility>

namespace {

using SteadyClock = std::chrono::steady_clock;

// A stretch of the steady clock in milliseconds, fractions kept.
double ms(SteadyClock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Wraps one timer of the inner clock: notes its start, counts its ticks.
class RecordingEngine final : public TimerEngine
{
public:
    explicit RecordingEngine(const TickRecordingClock::Now &clockNow) : now(clockNow) {}
    // Refers to the clock's own m_now, and ticks write into that clock, so it must outlive its
    // timers.
    const TickRecordingClock::Now &now;
    std::unique_ptr<TimerEngine> inner;
    int period = 0;
    int count = 0;
    SteadyClock::time_point started;

    void start(int ms) override
    {
        period = ms;
        count = 0;
        started = now();
        inner->start(ms);
    }
    void stop() override { inner->stop(); }
};

} // namespace

TickRecordingClock::TickRecordingClock(Clock &inner, std::size_t keep, Now now)
    : m_inner(inner),
      m_keep(keep),
      m_now(std::move(now))
{}

std::unique_ptr<TimerEngine> TickRecordingClock::createTimer(std::function<void()> onTick)
{
    auto engine = std::make_unique<RecordingEngine>(m_now);
    RecordingEngine *raw = engine.get();
    raw->inner = m_inner.createTimer([this, raw, onTick = std::move(onTick)] {
        const auto now = m_now();
        ++raw->count;
        // Counted from the start, so one late tick does not shift the next: with period 100, tick
        // 3 is due at 300 ms, and coming at 304 gives 4.
        const auto nominal = raw->started + std::chrono::milliseconds(raw->period) * raw->count;
        record({raw->period, raw->count, ms(now - nominal), ms(now.time_since_epoch())});
        onTick();
    });
    return engine;
}

void TickRecordingClock::record(const TickRecord &tick)
{
    m_ticks.push_back(tick);
    // Drops the oldest first; with m_keep 0 even the new tick goes.
    while (m_ticks.size() > m_keep)
        m_ticks.pop_front();
}
