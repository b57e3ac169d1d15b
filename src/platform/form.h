#pragma once

#include "platform/inputguard.h"
#include "platform/services.h"

#include <QPointer>
#include <QWidget>

#include <initializer_list>

class QScreen;

// Keeps the browser's platform from making `window` active as it is created
// inside its first show, which moved the focus off the control that should
// have it; the caller makes it active with activateWindow() once it is
// shown. Nothing changes on the desktop.
void activateOnlyOnceShown(QWidget &window);

// A fixed-size window with a dialog border, built in code from its layout.
// show and hide run the window's show and hide handlers (through the guard)
// before they return; the first showing centres it, frame included, on the
// screen (a window larger than the screen opens at its top-left corner, title
// bar on screen), later ones keep it where it was. When the screen itself
// changes (a tablet turned, a browser window resized), a window still where
// it was centred is centred again, and one that no longer lies wholly on the
// screen is placed as at its first showing; one the pupil moved and that
// still fits stays.
//
// Mouse presses reach the window's controls only when they make sense for a
// pupil's hands:
// - a window that has just been shown ignores the mouse for the system's
//   double-click interval, so the second click of a double click on a button
//   that opened it (the windows lie on top of each other) does nothing here;
// - a window that a click brought up ignores, for twice that interval from
//   the click, a press on the same spot while the pointer stays there: the
//   second click of a child's slow double click;
// - only the primary button acts: other buttons neither press, pick, scroll
//   nor move the focus.
// A press that is ignored takes its release with it; with no press, Qt hands
// the drag in between to no control. The keyboard is not affected.
class Form : public QWidget
{
public:
    enum class TitleButtons { CloseBox, None };

    Form(Services &services, const QString &caption, int clientWidth, int clientHeight, TitleButtons buttons);

    Services &services() { return m_services; }

    // The window operations.
    void showForm();
    void hideForm();
    // A close request, as the title-bar close box or Alt+F4 sends it.
    void closeForm() { close(); }

    // Whether the window still ignores the mouse because it has just been
    // shown (the first rule above).
    bool ignoresMouseSinceShown() const { return m_shown.withinDoubleClicks(); }

    // The control that the boxes opened over this window must leave in sight,
    // with everything above it (none: boxes open centred on the window).
    QWidget *keptInSightOfBoxes() const { return m_keptInSight; }

protected:
    // The show handler runs before the window is on screen; an error in it is
    // shown in the error box and the window is still shown.
    virtual void onShowing() {}
    virtual void onHidden() {}
    // What a close request does; by default the window is hidden.
    virtual void onCloseRequest() { hideForm(); }

    // Boxes opened over this window open below `control` (or beside the
    // window when the screen has no room below), never over it.
    void keepInSightOfBoxes(QWidget *control) { m_keptInSight = control; }

    // Tab order of the controls that are tab stops, first to last.
    void setTabStops(std::initializer_list<QWidget *> order);

    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;
    // Watches the mouse events of the window's native window, before Qt hands
    // them to a control (and before it moves the focus on a press).
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void centreOnScreen();
    void followScreen(QScreen *screen);
    void screenChanged();
    void centreFramed();
    void watchMouse();
    bool nearOpeningPress(QPoint global) const;
    bool secondOfSlowDoubleClick(QPoint global);
    Services &m_services;
    QWidget *m_firstTabStop = nullptr;
    QWidget *m_keptInSight = nullptr;
    bool m_placed = false;
    // Where the last centring put the frame's top-left corner.
    QPoint m_centredAt;
    // The screen whose size changes are followed.
    QPointer<QScreen> m_followedScreen;
    // The first placement waits for the window's frame to centre it again.
    bool m_centringFrame = false;
    bool m_mouseWatched = false;
    // When the window was last shown; none before the first showing.
    Moment m_shown;
    // The click that brought this window up (where, and when), until a press
    // here acted, the pointer left its spot or its time ran out.
    QPoint m_openingPressPos;
    Moment m_openingPress;
    // Buttons whose press was ignored and whose release is still to come.
    Qt::MouseButtons m_ignoredButtons;
};
