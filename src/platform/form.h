#pragma once

#include "platform/services.h"

#include <QWidget>

#include <initializer_list>

// A fixed-size window with a dialog border, built in code from its layout.
// show and hide run the window's show and hide handlers (through the guard)
// before they return; the first showing centres it, frame included, on the
// screen, later ones keep it where it was.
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

protected:
    // The show handler runs before the window is on screen; an error in it is
    // shown in the error box and the window is still shown.
    virtual void onShowing() {}
    virtual void onHidden() {}
    // What a close request does; by default the window is hidden.
    virtual void onCloseRequest() { hideForm(); }

    // Tab order of the controls that are tab stops, first to last.
    void setTabStops(std::initializer_list<QWidget *> order);

    void closeEvent(QCloseEvent *e) override;
    bool event(QEvent *e) override;

private:
    void centreOnScreen();
    void centreFramed();
    Services &m_services;
    QWidget *m_firstTabStop = nullptr;
    bool m_placed = false;
    // The first placement waits for the window's frame to centre it again.
    bool m_centringFrame = false;
};
