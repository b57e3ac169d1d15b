#pragma once

#include "platform/services.h"

#include <memory>

class TF_Main;
class TF_Jishu;
class TF_Toroku;

// The application object: creates the three windows once, in their order, owns
// them until the program ends, and ends the program when the main window closes.
class Application
{
public:
    explicit Application(Services &services);
    ~Application();

    // Start-up after the program title is set: the main window (created and
    // shown at once), then the self-study and registration windows, hidden.
    void start();

    // The main window was closed: the event loop ends with status 0.
    void endProgram();
    bool ended() const { return m_ended; }

    Services &services() { return m_services; }

    std::unique_ptr<TF_Main> F_Main;
    std::unique_ptr<TF_Jishu> F_Jishu;
    std::unique_ptr<TF_Toroku> F_Toroku;

private:
    Services &m_services;
    bool m_ended = false;
};
