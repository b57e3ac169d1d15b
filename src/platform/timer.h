#pragma once

#include "platform/services.h"

#include <functional>
#include <memory>

// A user-interface timer with a period in milliseconds. Period 0 stops it; a
// different non-zero period (re)starts it with the first tick one full period
// later; setting the period it already has changes nothing, even while it runs.
// Every tick runs the handler through the guard.
//
// Unlike QTimer::start(), which restarts a running timer, setInterval() with
// the current period is ignored: to restart with the same period, set 0 first.
// The self-study window depends on this: after a time-up the memorise pause is
// set to 10000 ms at the time-up and again once the memorise message is
// closed. While the first pause still runs, the second call leaves it
// counting from the time-up; only when it has already ended does the second
// call start a new pause.
class Timer
{
public:
    Timer(Services &services, std::function<void()> onTick);
    void setInterval(int ms);
    int interval() const { return m_interval; }

private:
    std::unique_ptr<TimerEngine> m_engine;
    int m_interval = 0;
};
