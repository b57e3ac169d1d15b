#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>

#include <vector>

// Font families as the layouts name them. Where one is not installed, the
// controls are drawn in a metric-compatible font that is (see drawnFamily()).
namespace fontname {
inline const QString msPGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString msGothic = QStringLiteral("ＭＳ ゴシック");
inline const QString timesNewRoman = QStringLiteral("Times New Roman");
} // namespace fontname

// The family to draw a layout's font name in, given the families installed:
// the name itself if it is installed, else the first installed of its
// metric-compatible stand-ins, else the name (the system then picks a font).
QString chooseFamily(const QString &layoutName, const QStringList &installed);

// chooseFamily() against the families of this machine, looked up once per
// name. The choice is made here and not left to QFont's substitution list:
// a family Qt does not know, or one with substitutes, makes Qt ask
// fontconfig for a sorted list of fallbacks for every style and script,
// which was a quarter of the program's work up to its first paint.
QString drawnFamily(const QString &layoutName);

// A font of the layout's family `family` (as drawnFamily() draws it) whose
// character height is `pixels`.
QFont makeFont(const QString &family, int pixels, bool bold = false, bool italic = false);

// Places a control at left, top, width x height with a fixed size.
void place(QWidget *w, int left, int top, int width, int height);

// A static text: centred text, sunken border, white background. A text wider
// than the box is drawn narrowed to fit it, in its font and size, rather than
// cut at both edges; a text that fits is drawn as any label draws it. The
// label's text (what a screen reader reads) is always the whole text.
class StaticText : public QLabel
{
public:
    explicit StaticText(QWidget *parent);
    // Empties the text and, unlike QLabel::clear(), tells assistive
    // technology, as every other change of the text does.
    void clear() { setText(QString()); }

protected:
    void paintEvent(QPaintEvent *e) override;
};

// A push button that Enter and Space press while it has the focus, and whose
// access key ("&" in the caption) presses it at once (Qt would animate the
// press and click only a tenth of a second later).
class PushButton : public QPushButton
{
public:
    PushButton(const QString &caption, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool event(QEvent *e) override;
};

// A scroll bar that the arrow and page keys move as on the pupils' desktop:
// left, up and Page Up towards the minimum, right, down and Page Down towards
// the maximum (Qt's scroll bar turns some of them round). It is a tab stop.
class ScrollBar : public QScrollBar
{
public:
    ScrollBar(Qt::Orientation orientation, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // Qt's styles draw no focus mark on a scroll bar; a pupil must see that
    // the arrow keys will move it.
    void paintEvent(QPaintEvent *e) override;
    // Only the primary button moves it: Qt would jump to a middle click and
    // open a menu of scroll commands on a right click.
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
};

// Whether a press, double click or release is one of the primary button, the
// only button the controls act on, as on the pupils' desktop.
bool isPrimaryButtonEvent(const QMouseEvent *e);

// A radio group without caption whose items are laid out in columns, filled
// column by column. It is one tab stop (its selected item) and reports a click
// only when the selection moves to another item.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroup(const QStringList &items, int columns, QWidget *parent);
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton *button(int index) const { return m_buttons.at(index); }
    int count() const { return static_cast<int>(m_buttons.size()); }
    // The control that takes the focus for the group: its selected item.
    QWidget *focusTarget() const;

signals:
    void clicked();

private:
    void updateTabStops();
    QButtonGroup m_group;
    std::vector<QRadioButton *> m_buttons;
};

// Focusing a disabled or hidden control is an error. A control of a window
// that is not active gets the focus when its window is active again.
void focusControl(QWidget *control);

// Disabling the focused control leaves its window without a focused control
// (Qt would move the focus on by itself, so the focus is cleared first).
void setControlEnabled(QWidget *control, bool enabled);

// A multiplier list. picked() reports a selection made by the pupil with the
// mouse or the keyboard, never one the program makes with setItemIndex().
class ListBox : public QListWidget
{
    Q_OBJECT
public:
    ListBox(const QStringList &items, QWidget *parent);
    int itemIndex() const { return currentRow(); }
    void setItemIndex(int index) { setCurrentRow(index); }

signals:
    void picked();
    // The list took the focus from the keyboard, not from a click or from its
    // window coming back to the front (a screen reader names the list, not the
    // item picked).
    void focusEntered();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    // Only the primary button picks: Qt's list would select with any button.
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    // An item stays selected: Ctrl+click does not leave the list empty.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index, const QEvent *event) const override;

private:
    int m_rowAtPress = -1;
};
