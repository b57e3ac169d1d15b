#pragma once

#include "platform/services.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

// One tick of a timer made through a TickRecordingClock: the timer's period,
// which tick since its start (1 for the first), how late it came against
// its nominal time (start + index * period) and when it came, both in
// milliseconds of the steady clock (in the browser that clock is the page's
// performance.now()).
struct TickRecord
{
    int period = 0;
    int index = 0;
    double latenessMs = 0;
    double atMs = 0;
};

// A clock that hands out the timers of another clock and writes down every
// tick they deliver, before the tick's handler runs: the measure of how
// precisely the program's time limits end, taken on the real timer path.
// Keeps the last `keep` ticks. `now` reads the steady clock (the tests give
// their own).
class TickRecordingClock final : public Clock
{
public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;
    TickRecordingClock(Clock &inner, std::size_t keep, Now now = &std::chrono::steady_clock::now);
    std::unique_ptr<TimerEngine> createTimer(std::function<void()> onTick) override;
    qint64 msecsSinceMidnight() override { return m_inner.msecsSinceMidnight(); }
    QDate today() override { return m_inner.today(); }

    const std::deque<TickRecord> &ticks() const { return m_ticks; }
    void clear() { m_ticks.clear(); }

private:
    void record(const TickRecord &tick);

    Clock &m_inner;
    std::size_t m_keep;
    Now m_now;
    std::deque<TickRecord> m_ticks;
};
