#pragma once

#include "platform/services.h"

#include <QObject>
#include <QPointer>

class QWidget;

// Milliseconds from `then` to now, both as the clock's time of day: a moment
// just before midnight and one just after it are a few milliseconds apart,
// not a day.
qint64 msecsSince(Clock &clock, qint64 then);

// A moment on the clock the windows use, and whether it lies less than some
// double-click intervals back: the one measure of "just now" that the
// windows' mouse rules (form.h) and the boxes' guard below share. The tests'
// virtual clock drives it like the real one.
class Moment
{
public:
    // `at` is a time of day from `clock`; -1 is no moment.
    explicit Moment(Clock &clock, qint64 at = -1) : m_clock(&clock), m_at(at) {}

    void markNow() { m_at = m_clock->msecsSinceMidnight(); }
    void clear() { m_at = -1; }
    bool isMarked() const { return m_at >= 0; }
    qint64 at() const { return m_at; }
    // Marked, and less than `intervals` of the system's double-click interval ago.
    bool withinDoubleClicks(int intervals = 1) const;

private:
    Clock *m_clock;
    qint64 m_at;
};

// Keeps a box that has just appeared from taking the rest of a double press
// that opened it: for the system's double-click interval after the box is
// shown, key presses, access keys and mouse presses aimed at the box or any of
// its controls are dropped (a dropped mouse press takes its release with it).
// Afterwards everything reaches the box as usual. The time comes from the
// same clock the windows use, so the virtual clock of the tests drives it too.
//
// It watches the whole application while it lives, because a key reaches the
// box's window, its focused control or a button's access key by different
// ways; only events for the box are touched.
class JustShownGuard : public QObject
{
public:
    JustShownGuard(Clock &clock, QWidget *box);
    ~JustShownGuard() override;

    JustShownGuard(const JustShownGuard &) = delete;
    JustShownGuard &operator=(const JustShownGuard &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool aimsAtBox(QObject *receiver) const;

    QPointer<QWidget> m_box;
    // When the box was last shown.
    Moment m_shown;
    // Buttons whose press was dropped and whose release is still to come.
    Qt::MouseButtons m_droppedButtons;
};
