#include "platform/boxplace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QMargins frameOf(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QPoint windowPlace(QSize windowFrame, QRect screen)
{
    return {std::max(screen.left(), screen.left() + (screen.width() - windowFrame.width()) / 2),
            std::max(screen.top(), screen.top() + (screen.height() - windowFrame.height()) / 2)};
}

QPoint boxPlace(QSize boxFrame, QRect windowFrame, int keepBottom, QRect screen)
{
    const int centredX = windowFrame.center().x() + 1 - boxFrame.width() / 2;
    const int leftmost = screen.left();
    const int rightmost = std::max(leftmost, screen.right() + 1 - boxFrame.width());
    const int below = keepBottom + 1 + boxGap;
    if (below + boxFrame.height() <= screen.bottom() + 1)
        return {std::clamp(centredX, leftmost, rightmost), below};

    const int topmost = screen.top();
    const int lowest = std::max(topmost, screen.bottom() + 1 - boxFrame.height());
    const int besideY = std::clamp(windowFrame.top(), topmost, lowest);
    const int right = windowFrame.right() + 1 + boxGap;
    if (right + boxFrame.width() <= screen.right() + 1)
        return {right, besideY};
    const int left = windowFrame.left() - boxGap - boxFrame.width();
    if (left >= screen.left())
        return {left, besideY};

    return {std::clamp(centredX, leftmost, rightmost), lowest};
}

BoxBelow::BoxBelow(QWidget *box, QWidget *keep) : QObject(box), m_box(box), m_keep(keep)
{
    box->installEventFilter(this);
}

bool BoxBelow::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != m_box || e->type() != QEvent::Show)
        return false;
    // The box sizes itself and Qt centres it on its window while it handles
    // the show event, before it reaches the screen: let it, then move it.
    static_cast<QObject *>(m_box)->event(e);
    const QWidget *window = m_keep->window();
    // The box is not framed yet; its frame will be the one its window has.
    const QMargins frame = frameOf(window);
    const QSize boxFrame = m_box->size().grownBy(frame);
    const int keepBottom = m_keep->mapToGlobal(QPoint(0, m_keep->height() - 1)).y();
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QPoint place = boxPlace(boxFrame, window->frameGeometry(), keepBottom, screen->availableGeometry());
    // move() places the frame once the window system has told Qt its size,
    // and the inside of the window before that.
    const bool framed = !frameOf(m_box).isNull();
    m_box->move(framed ? place : place + QPoint(frame.left(), frame.top()));
    return true;
}
