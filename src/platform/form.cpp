#include "platform/form.h"

#include "platform/controls.h"
#include "platform/guard.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

Form::Form(Services &services, const QString &caption, int clientWidth, int clientHeight, TitleButtons buttons)
    : QWidget(nullptr), m_services(services)
{
    installFontSubstitutions();
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (buttons == TitleButtons::CloseBox)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    setWindowFlags(flags);
    setWindowTitle(caption);
    setFixedSize(clientWidth, clientHeight);
    setFont(makeFont(fontname::msPGothic, 12));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void Form::showForm()
{
    runGuarded(m_services, [this] { onShowing(); });
    if (!m_placed) {
        centreOnScreen();
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
}

void Form::hideForm()
{
    hide();
    runGuarded(m_services, [this] { onHidden(); });
}

void Form::setTabStops(std::initializer_list<QWidget *> order)
{
    QWidget *previous = nullptr;
    for (QWidget *w : order) {
        if (previous)
            setTabOrder(previous, w);
        else
            m_firstTabStop = w;
        previous = w;
    }
}

void Form::closeEvent(QCloseEvent *e)
{
    // The window is never destroyed by a close request; onCloseRequest decides.
    e->ignore();
    runGuarded(m_services, [this] { onCloseRequest(); });
}

bool Form::event(QEvent *e)
{
    const bool result = QWidget::event(e);
    // A window that becomes active with no focused control gives the focus to
    // its first tab stop.
    if (e->type() == QEvent::WindowActivate && !focusWidget()) {
        for (QWidget *w = m_firstTabStop; w; w = w->nextInFocusChain()) {
            if (w == this)
                break;
            if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    return result;
}

void Form::centreOnScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}
