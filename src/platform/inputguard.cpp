/*
 * Drops input aimed at a box for one double-click interval after it is shown. The application-wide
 * filter marks the time at each Show of the box, and later presses are measured against that mark.
 * Dropped mouse buttons are remembered so that their releases go too.
 */
#include "platform/inputguard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

qint64 msecsSince(Clock &clock, qint64 then)
{
    constexpr qint64 day = 24 * 3600 * 1000;
    // The second modulo lifts a negative difference: from 86399990 to 5 gives -86399985, then 15.
    return ((clock.msecsSinceMidnight() - then) % day + day) % day;
}

bool Moment::withinDoubleClicks(int intervals) const
{
    return isMarked() && msecsSince(*m_clock, m_at) < qint64(intervals) * QApplication::doubleClickInterval();
}

JustShownGuard::JustShownGuard(Clock &clock, QWidget *box) : m_box(box), m_shown(clock, clock.msecsSinceMidnight())
{
    qApp->installEventFilter(this);
}

JustShownGuard::~JustShownGuard()
{
    qApp->removeEventFilter(this);
}

bool JustShownGuard::aimsAtBox(QObject *receiver) const
{
    // The QPointer turns null once the box is destroyed.
    if (!m_box)
        return false;
    if (receiver->isWidgetType())
        return static_cast<QWidget *>(receiver)->window() == m_box;
    return receiver->isWindowType() && receiver == m_box->windowHandle();
}

bool JustShownGuard::eventFilter(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::Show:
        if (watched == m_box)
            m_shown.markNow();
        break;
    case QEvent::KeyPress:
    case QEvent::Shortcut:
        if (m_shown.withinDoubleClicks() && aimsAtBox(watched))
            return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (aimsAtBox(watched)) {
            const Qt::MouseButton button = static_cast<QMouseEvent *>(e)->button();
            if (m_shown.withinDoubleClicks()) {
                m_droppedButtons |= button;
                return true;
            }
            // A press let through clears any leftover mark for its button, so its release gets
            // through too.
            m_droppedButtons &= ~button;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (aimsAtBox(watched)) {
            const Qt::MouseButton button = static_cast<QMouseEvent *>(e)->button();
            // Checked without the time, because the release may come after the interval has ended.
            if (m_droppedButtons & button) {
                m_droppedButtons &= ~button;
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}
