#include "platform/announce/announce.h"

#include "platform/announce/announcequeue.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <array>

// Linux: Orca speaks an object whose role is a notification when it is shown,
// and leaves the focus where it is. Each announcement is such an object,
// invisible, given its text and shown inside the active window. Orca reads the
// text from the program when it comes to the event, so an announcement that
// follows at once goes into another of a few such objects, used in turn.

namespace {

class NotificationWidget final : public QWidget
{
public:
    explicit NotificationWidget(QWidget *window) : QWidget(window)
    {
        setObjectName(QStringLiteral("announcement"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        // One pixel in the corner, drawing nothing: nothing on screen changes.
        setGeometry(0, 0, 1, 1);
    }

    const QString &text() const { return m_text; }

    void announce(const QString &text)
    {
        hide();
        m_text = text;
        QAccessibleEvent named(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
        show();
    }

private:
    QString m_text;
};

class NotificationAccessible final : public QAccessibleWidget
{
public:
    explicit NotificationAccessible(NotificationWidget *widget) : QAccessibleWidget(widget, QAccessible::Notification)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const NotificationWidget *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *notificationFactory(const QString &, QObject *object)
{
    if (auto *widget = dynamic_cast<NotificationWidget *>(object))
        return new NotificationAccessible(widget);
    return nullptr;
}

class UnixAnnouncer final : public Announcer
{
public:
    UnixAnnouncer() : m_queue([this](QWidget *window, const QString &text) { deliver(window, text); })
    {
        static const bool installed = [] {
            QAccessible::installFactory(notificationFactory);
            return true;
        }();
        Q_UNUSED(installed);
    }

    // Orca 43 speaks every announcement after what it is saying: both
    // politenesses go the same way.
    void announce(const QString &text, Politeness) override { m_queue.add(text); }

private:
    void deliver(QWidget *window, const QString &text)
    {
        QPointer<NotificationWidget> &slot = m_widgets[m_next];
        m_next = (m_next + 1) % m_widgets.size();
        if (!slot || slot->window() != window) {
            delete slot.data();
            slot = new NotificationWidget(window);
        }
        slot->announce(text);
    }

    AnnouncementQueue m_queue;
    std::array<QPointer<NotificationWidget>, 4> m_widgets;
    std::size_t m_next = 0;
};

} // namespace

std::unique_ptr<Announcer> makeSystemAnnouncer()
{
    return std::make_unique<UnixAnnouncer>();
}
