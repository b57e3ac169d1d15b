#include "shell/application.h"

#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "platform/guard.h"
#include "platform/start/qtstart.h"
#include "platform/services.h"
#include "shell/start/program.h"

#include <QApplication>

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
    F_Main = std::make_unique<TF_Main>(m_services);
    runGuarded(m_services, [this] { F_Main->FormCreate(); });
    F_Main->showForm();

    F_Jishu = std::make_unique<TF_Jishu>(m_services);
    runGuarded(m_services, [this] { F_Jishu->FormCreate(); });

    F_Toroku = std::make_unique<TF_Toroku>(m_services);

    connectRoutes();
}

// Each window does its own steps (the one it leaves is already hidden) and
// then says where the pupil wants to go; this is the one place that decides
// which window shows next. A route runs inside the handler that asked for it,
// so the next window's show handler runs before that handler returns, and a
// handler that failed before asking goes nowhere.
void Application::connectRoutes()
{
    // 自習: a registered pupil goes to the self-study window, the unregistered
    // marker leads to the registration window first.
    route(F_Main.get(), &TF_Main::selfStudyRequested, [this](bool registered) {
        if (registered)
            F_Jishu->showForm();
        else
            F_Toroku->showForm();
    });
    // Closing the main window ends the program.
    route(F_Main.get(), &TF_Main::closeRequested, [this] { endProgram(); });
    // 登録: the letter is written, on to the self-study window.
    route(F_Toroku.get(), &TF_Toroku::registered, [this] { F_Jishu->showForm(); });
    // The registration window's close box: back to the main window, so that
    // the program never runs on with no window on screen.
    route(F_Toroku.get(), &TF_Toroku::closed, [this] { F_Main->showForm(); });
    // 終了: back to the drill, as it was left.
    route(F_Jishu.get(), &TF_Jishu::finished, [this] { F_Main->showForm(); });
}

void Application::bringToFront()
{
    if (m_ended)
        return;
    // One window shows at a time; the self-study and registration windows
    // open over the main one.
    for (QWidget *w : {static_cast<QWidget *>(F_Toroku.get()), static_cast<QWidget *>(F_Jishu.get()),
                       static_cast<QWidget *>(F_Main.get())}) {
        if (!w || !w->isVisible())
            continue;
        if (w->isMinimized())
            w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        w->raise();
        w->activateWindow();
        break;
    }
    // A message, error or letter box keeps the keyboard while it is open.
    if (QWidget *box = QApplication::activeModalWidget()) {
        box->raise();
        box->activateWindow();
    }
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

// Declared in program.h; here because both program bodies (the desktop's and
// the browser's) call it.
void prepareApplication()
{
    QApplication::setApplicationName(programTitle());
    // Only closing the main window ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    installQtJapanese();
}
