#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QWidget;
class QWindow;

// The desktop's announcements, held until they can be heard whole. A screen
// reader cuts what it is saying when the focus moves, and the windows announce
// from the very handler that moves it (TIME UP moves it to リセット, a miss opens
// the memorise box, 登録 opens the self-study window). So an announcement is
// handed on once the handler is done and the window that takes the focus is
// the active one: the box that is open, or else the active window. While no
// window of the program is active and on screen (one window hidden, the next
// not yet activated by the window manager), they wait for the next one.
class AnnouncementQueue : public QObject
{
public:
    // `deliver` hands one text to the screen reader, in `window`.
    using Deliver = std::function<void(QWidget *window, const QString &text)>;
    explicit AnnouncementQueue(Deliver deliver);

    void add(const QString &text);

private:
    // The most announcements kept while no window can take them: the last ones.
    static constexpr int maxPending = 4;

    void schedule();
    void flush();
    static QWidget *settledWindow();

    Deliver m_deliver;
    QStringList m_pending;
    bool m_scheduled = false;
    bool m_watching = false;
};
