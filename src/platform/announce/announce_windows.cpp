#include "platform/announce/announce.h"

#include "platform/announce/announcequeue.h"

#include <QAccessible>
#include <QWidget>

// Windows: Qt's UI Automation bridge raises a notification event, which
// Narrator speaks without moving the focus, for a value change that carries a
// text. The announcement is such a change of the active window.

namespace {

class WindowsAnnouncer final : public Announcer
{
public:
    WindowsAnnouncer()
        : m_queue([](QWidget *window, const QString &text) {
              QAccessibleValueChangeEvent event(window, text);
              QAccessible::updateAccessibility(&event);
          })
    {}

    // Qt's bridge raises every notification as "important, most recent":
    // both politenesses go the same way.
    void announce(const QString &text, Politeness) override { m_queue.add(text); }

private:
    AnnouncementQueue m_queue;
};

} // namespace

std::unique_ptr<Announcer> makeSystemAnnouncer()
{
    return std::make_unique<WindowsAnnouncer>();
}
