#pragma once

#include "platform/guard.h"
#include "platform/services.h"

#include <QObject>

#include <memory>

class TF_Main;
class TF_Jishu;
class TF_Toroku;

// The application object: creates the three windows once, in their order, owns
// them until the program ends, routes the pupil from one window to the next,
// and ends the program when the main window closes. The windows know nothing
// of each other: each says what the pupil asked for, and only this object
// decides which window shows next.
class Application
{
public:
    explicit Application(Services &services);
    ~Application();

    // Start-up after the program title is set: the main window (created and
    // shown at once), then the self-study and registration windows, hidden.
    void start();

    // Another start on the same working folder asked for this copy: the
    // window on screen comes to the front, out of the task bar if it was
    // minimised, and takes the keyboard; a box open over it comes with it.
    void bringToFront();

    // The main window was closed: the event loop ends with status 0.
    void endProgram();
    bool ended() const { return m_ended; }

    Services &services() { return m_services; }

    std::unique_ptr<TF_Main> F_Main;
    std::unique_ptr<TF_Jishu> F_Jishu;
    std::unique_ptr<TF_Toroku> F_Toroku;

private:
    void connectRoutes();
    // Connects a window's request to its route; the route runs through the
    // guard, so that no failure in it crosses the signal.
    template <typename Window, typename Signal, typename Route>
    void route(Window *window, Signal signal, Route next)
    {
        QObject::connect(window, signal, window,
                         [this, next](auto... args) { runGuarded(m_services, [&] { next(args...); }); });
    }

    Services &m_services;
    bool m_ended = false;
};
