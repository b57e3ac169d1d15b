#pragma once

#include "platform/services.h"

#include <functional>
#include <memory>

// A user-interface timer with a period in milliseconds. Period 0 stops it; a
// different non-zero period (re)starts it with the first tick one full period
// later; setting the period it already has changes nothing, even while it runs.
// Every tick runs the handler through the guard.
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
