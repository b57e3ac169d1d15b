/*
 * Wraps a timer engine made by the clock service, so that repeated periods are dropped and ticks
 * run through the guard.
 */
#include "platform/timer.h"

#include "platform/guard.h"

Timer::Timer(Services &services, std::function<void()> onTick)
    : m_engine(services.clock->createTimer([&services, onTick = std::move(onTick)] { runGuarded(services, onTick); }))
{}

void Timer::setInterval(int ms)
{
    if (ms == m_interval)
        return;
    m_interval = ms;
    if (ms == 0)
        m_engine->stop();
    else
        m_engine->start(ms);
}
