#include "shell/application.h"

#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "platform/guard.h"

Application::Application(Services &services) : m_services(services) {}

// Destroying the windows stops their timers and closes their sound cues.
Application::~Application()
{
    F_Toroku.reset();
    F_Jishu.reset();
    F_Main.reset();
}

void Application::start()
{
    F_Main = std::make_unique<TF_Main>(*this);
    runGuarded(m_services, [this] { F_Main->FormCreate(); });
    F_Main->showForm();

    F_Jishu = std::make_unique<TF_Jishu>(*this);
    runGuarded(m_services, [this] { F_Jishu->FormCreate(); });

    F_Toroku = std::make_unique<TF_Toroku>(*this);
}

void Application::endProgram()
{
    if (m_ended)
        return;
    m_ended = true;
    for (QWidget *w : {static_cast<QWidget *>(F_Toroku.get()), static_cast<QWidget *>(F_Jishu.get()),
                       static_cast<QWidget *>(F_Main.get())})
        if (w)
            w->hide();
    if (m_services.exit)
        m_services.exit(0);
}
