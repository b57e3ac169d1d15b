#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a box opens over a window that must stay readable while it is up (the
// self-study window's prompt and answer): all in screen coordinates, frames
// included.
//
// Just below `keepBottom` (the lowest line to keep in sight), centred on the
// window, when the screen has room there; otherwise beside the window, on its
// right or else on its left, level with its top; otherwise at the foot of the
// screen, where it covers as little of the window's top as it can.
QPoint boxPlace(QSize boxFrame, QRect windowFrame, int keepBottom, QRect screen);

// Where a window first opens, in screen coordinates, frames included: its
// frame's top-left corner for a window whose frame is `windowFrame` big, on a
// screen whose available area is `screen`. Centred; a window wider or taller
// than the screen (a magnified screen) starts at the screen's left or top edge
// instead, so that its title bar, by which it is moved, and its left side are
// on the screen, whatever of its right or bottom is not.
QPoint windowPlace(QSize windowFrame, QRect screen);

// The frame the window system put round a window (null while it has none).
QMargins frameOf(const QWidget *w);

// The gap between the kept line and the box, or the window and the box.
inline constexpr int boxGap = 8;

// Moves `box` to boxPlace() once it has sized itself for showing, so that
// `keep` and everything above it in its window stay in sight. Made before the
// box is shown; it lives as long as the box.
class BoxBelow : public QObject
{
public:
    BoxBelow(QWidget *box, QWidget *keep);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QWidget *m_box;
    QWidget *m_keep;
};
