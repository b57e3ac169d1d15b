#include "platform/announce/announcequeue.h"

#include <QAccessible>
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

AnnouncementQueue::AnnouncementQueue(Deliver deliver) : m_deliver(std::move(deliver)) {}

void AnnouncementQueue::add(const QString &text)
{
    // Without a screen reader Qt's accessibility is off: nobody would hear it.
    if (text.isEmpty() || !QAccessible::isActive())
        return;
    m_pending << text;
    while (m_pending.size() > maxPending)
        m_pending.removeFirst();
    schedule();
}

void AnnouncementQueue::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // After the handler that announced: it may still move the focus or open a box.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        flush();
    });
}

QWidget *AnnouncementQueue::settledWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (!active || !active->isVisible())
        return nullptr;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != active)
        return nullptr; // a box that opens and is not active yet
    return active;
}

void AnnouncementQueue::flush()
{
    if (m_pending.isEmpty())
        return;
    QWidget *window = settledWindow();
    if (!window) {
        // The next window that the window manager activates takes them.
        if (!m_watching && qApp) {
            m_watching = true;
            connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
                if (focus)
                    schedule();
            });
        }
        return;
    }
    const QStringList texts = std::exchange(m_pending, {});
    for (const QString &text : texts)
        m_deliver(window, text);
}
