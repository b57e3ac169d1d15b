#include "platform/form.h"

#include "platform/boxplace.h"
#include "platform/controls.h"
#include "platform/guard.h"
#include "platform/inputguard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QWindow>

Form::Form(Services &services, const QString &caption, int clientWidth, int clientHeight, TitleButtons buttons)
    : QWidget(nullptr),
      m_services(services),
      m_shown(*services.clock),
      m_openingPress(*services.clock)
{
    Qt::WindowFlags flags
        = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (buttons == TitleButtons::CloseBox)
        flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    setWindowFlags(flags);
    setWindowTitle(caption);
    setFixedSize(clientWidth, clientHeight);
    setFont(makeFont(fontname::msPGothic, 12));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Made active by showForm, once it is on the page.
    activateOnlyOnceShown(*this);
    followScreen(QGuiApplication::primaryScreen());
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen *screen) {
        followScreen(screen);
        screenChanged();
    });
}

void activateOnlyOnceShown(QWidget &window)
{
#ifdef Q_OS_WASM
    // The browser's platform makes a window active the moment it is created,
    // inside its first show and before its controls are shown; Qt then finds
    // the control that should have the focus hidden and moves the focus on
    // to the next one.
    window.setAttribute(Qt::WA_ShowWithoutActivating);
#else
    Q_UNUSED(window);
#endif
}

void Form::showForm()
{
    runGuarded(m_services, [this] { onShowing(); });
    if (!m_placed) {
        centreOnScreen();
        m_placed = true;
        m_centringFrame = true;
    }
    watchMouse();
    // Shown as it is, at its own size: show() would let the platform choose
    // the state, and the browser's platform makes a top-level window fill
    // the page.
    setVisible(true);
    raise();
    activateWindow();
    m_shown.markNow();
    // A click shows a window on its release, moments after its press: a press
    // that recent is the click that brought this window up under the pointer.
    const PointerPress &last = m_services.lastPress;
    const Moment lastPressed(*m_services.clock, last.at);
    m_openingPress = lastPressed.withinDoubleClicks() ? lastPressed : Moment(*m_services.clock);
    m_openingPressPos = last.pos;
}

void Form::hideForm()
{
    m_centringFrame = false;
    hide();
    runGuarded(m_services, [this] { onHidden(); });
}

void Form::setTabStops(std::initializer_list<QWidget *> order)
{
    QWidget *previous = nullptr;
    for (QWidget *w : order) {
        if (previous)
            setTabOrder(previous, w);
        else
            m_firstTabStop = w;
        previous = w;
    }
}

void Form::closeEvent(QCloseEvent *e)
{
    // The window is never destroyed by a close request; onCloseRequest decides.
    e->ignore();
    runGuarded(m_services, [this] { onCloseRequest(); });
}

bool Form::event(QEvent *e)
{
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::Move && m_centringFrame)
        centreFramed();
    // A window that becomes active with no focused control gives the focus to
    // its first tab stop.
    if (e->type() == QEvent::WindowActivate && !focusWidget()) {
        for (QWidget *w = m_firstTabStop; w; w = w->nextInFocusChain()) {
            if (w == this)
                break;
            if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    return result;
}

namespace {

// The frame a window manager put round the last window it framed. Until this
// window has a frame of its own, its frame is taken to be the same.
QMargins lastFrame;

} // namespace

// Centres the whole window, frame included, on the screen's available area;
// a window larger than that area (a magnified screen) starts at its top-left
// corner, its title bar on the screen (windowPlace). move() places the
// frame's top-left corner.
void Form::centreOnScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QMargins frame = frameOf(this);
    if (frame.isNull())
        frame = lastFrame;
    m_centredAt = windowPlace(size().grownBy(frame), screen->availableGeometry());
    move(m_centredAt);
}

void Form::followScreen(QScreen *screen)
{
    if (m_followedScreen)
        disconnect(m_followedScreen, nullptr, this, nullptr);
    m_followedScreen = screen;
    if (screen)
        connect(screen, &QScreen::availableGeometryChanged, this, &Form::screenChanged);
}

// The screen changed size. A window not yet placed is centred at its first
// showing anyway. One still where it was centred (the pupil has not moved
// it) is centred on the new screen; one that no longer lies wholly on it is
// placed as at a first showing, so that its title bar and its close button
// can be reached. A window the pupil moved that still fits stays where it is.
void Form::screenChanged()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!m_placed || !screen)
        return;
    if (pos() == m_centredAt || !screen->availableGeometry().contains(frameGeometry()))
        centreOnScreen();
}

// A window manager frames a window only once it is on screen, and the first
// placement could only guess the frame. Once the frame is there, the window is
// centred again with it.
void Form::centreFramed()
{
    const QMargins frame = frameOf(this);
    if (frame.isNull())
        return;
    m_centringFrame = false;
    lastFrame = frame;
    centreOnScreen();
}

void Form::watchMouse()
{
    if (m_mouseWatched)
        return;
    winId(); // creates the native window
    if (QWindow *window = windowHandle()) {
        window->installEventFilter(this);
        m_mouseWatched = true;
    }
}

bool Form::nearOpeningPress(QPoint global) const
{
    return (global - m_openingPressPos).manhattanLength() <= QApplication::startDragDistance();
}

// A child's double click is often slower than the system's interval, and the
// windows lie on top of each other: the second click of 終了 would land on
// 閉じる(C). So, in a window a click brought up, a press on the very spot of
// that click, with the pointer kept there, is taken for the second click of
// one slow double click for twice the double-click interval from the first.
// A press anywhere else, or after the pointer has left the spot, acts as soon
// as the double-click interval of the showing is over.
bool Form::secondOfSlowDoubleClick(QPoint global)
{
    if (!m_openingPress.isMarked())
        return false;
    if (!m_openingPress.withinDoubleClicks(2)) {
        m_openingPress.clear();
        return false;
    }
    return nearOpeningPress(global);
}

bool Form::eventFilter(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(e);
        const Qt::MouseButton button = mouse->button();
        const QPoint global = mouse->globalPosition().toPoint();
        if (!isPrimaryButtonEvent(mouse) || m_shown.withinDoubleClicks() || secondOfSlowDoubleClick(global)) {
            m_ignoredButtons |= button;
            return true;
        }
        m_ignoredButtons &= ~button;
        m_openingPress.clear();
        m_services.lastPress = {global, m_services.clock->msecsSinceMidnight()};
        break;
    }
    case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<QMouseEvent *>(e)->button();
        if (m_ignoredButtons & button) {
            m_ignoredButtons &= ~button;
            return true;
        }
        // With all buttons up nothing ignored is still held.
        if (static_cast<QMouseEvent *>(e)->buttons() == Qt::NoButton)
            m_ignoredButtons = {};
        break;
    }
    case QEvent::MouseMove:
        if (m_openingPress.isMarked() && !nearOpeningPress(static_cast<QMouseEvent *>(e)->globalPosition().toPoint()))
            m_openingPress.clear();
        break;
    case QEvent::KeyPress:
        // The keyboard was used since the last click: a window shown now was
        // not brought up by that click.
        m_services.lastPress = {};
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}
