#include "platform/controls.h"

#include "platform/error.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QShortcutEvent>

#include <algorithm>

namespace {

// The metric-compatible stand-ins for the layouts' fonts, best first.
QStringList standIns(const QString &layoutName)
{
    if (layoutName == fontname::msPGothic)
        return {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic")};
    if (layoutName == fontname::msGothic)
        return {QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic")};
    if (layoutName == fontname::timesNewRoman)
        return {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")};
    return {};
}

} // namespace

QString chooseFamily(const QString &layoutName, const QStringList &installed)
{
    if (installed.contains(layoutName, Qt::CaseInsensitive))
        return layoutName;
    for (const QString &standIn : standIns(layoutName))
        if (installed.contains(standIn, Qt::CaseInsensitive))
            return standIn;
    return layoutName;
}

QString drawnFamily(const QString &layoutName)
{
    static QHash<QString, QString> chosen;
    auto it = chosen.constFind(layoutName);
    if (it == chosen.constEnd())
        it = chosen.insert(layoutName, chooseFamily(layoutName, QFontDatabase::families()));
    return *it;
}

QFont makeFont(const QString &family, int pixels, bool bold, bool italic)
{
    QFont font(drawnFamily(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void place(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(left, top, width, height);
    w->setFixedSize(width, height);
}

StaticText::StaticText(QWidget *parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    // A framed QLabel indents top-aligned text by half an "x" of its font,
    // which would push a big prompt a quarter of its height down and cut it off.
    setIndent(0);
}

void StaticText::paintEvent(QPaintEvent *e)
{
    const QString shown = text();
    const QRect room = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    const int advance = metrics.horizontalAdvance(shown);
    // The columns the text's ink covers, from where its pen starts: the ink
    // of an italic face leans out past the advance, mostly on the right.
    const QRect glyphs = metrics.tightBoundingRect(shown);
    const int inkLeft = std::min(0, glyphs.left());
    const int inkRight = std::max(advance, glyphs.right() + 1);
    // Where a label centres it, by its advance, and whether its ink then
    // leaves a blank column at each side of the box.
    const int start = room.left() + (room.width() - advance) / 2;
    const bool fits = start + inkLeft > room.left() && start + inkRight <= room.right();
    if (shown.isEmpty() || fits || room.width() <= 4) {
        QLabel::paintEvent(e);
        return;
    }
    // Too wide ("kg(L)>cm3" in the prompt box, in the layout's serif): the
    // text is squeezed sideways until its ink fills the box less two columns
    // at each side (one blank, one for the soft edge of the glyphs), so that
    // every letter is read. Its height and font stay as they are.
    QPainter painter(this);
    drawFrame(&painter);
    const qreal scale = qreal(room.width() - 4) / (inkRight - inkLeft);
    painter.translate(room.left() + 2 - inkLeft * scale, 0);
    painter.scale(scale, 1);
    style()->drawItemText(&painter, QRect(0, room.top(), advance, room.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextForceLeftToRight, palette(), isEnabled(), shown,
                          foregroundRole());
}

PushButton::PushButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    setDefault(false);
}

void PushButton::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        e->accept();
        if (isEnabled())
            click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

bool PushButton::event(QEvent *e)
{
    if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent *>(e)->isAmbiguous()) {
        if (isEnabled())
            click();
        return true;
    }
    return QPushButton::event(e);
}

bool isPrimaryButtonEvent(const QMouseEvent *e)
{
    return e->button() == Qt::LeftButton;
}

ScrollBar::ScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void ScrollBar::mousePressEvent(QMouseEvent *e)
{
    if (isPrimaryButtonEvent(e))
        QScrollBar::mousePressEvent(e);
    else
        e->accept();
}

void ScrollBar::mouseReleaseEvent(QMouseEvent *e)
{
    if (isPrimaryButtonEvent(e))
        QScrollBar::mouseReleaseEvent(e);
    else
        e->accept();
}

void ScrollBar::keyPressEvent(QKeyEvent *e)
{
    SliderAction action = SliderNoAction;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        action = SliderSingleStepSub;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        action = SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = SliderPageStepAdd;
        break;
    case Qt::Key_Home:
        action = SliderToMinimum;
        break;
    case Qt::Key_End:
        action = SliderToMaximum;
        break;
    default:
        QScrollBar::keyPressEvent(e);
        return;
    }
    e->accept();
    triggerAction(action);
}

namespace {

// A radio item that takes a click anywhere in its box, not only on its circle
// and text: a pupil who clicks beside a short caption still picks the item.
class RadioItem : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace

void ScrollBar::paintEvent(QPaintEvent *e)
{
    QScrollBar::paintEvent(e);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    focus.state |= QStyle::State_KeyboardFocusChange; // shown from the start, not only after Tab
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

RadioGroup::RadioGroup(const QStringList &items, int columns, QWidget *parent) : QGroupBox(parent)
{
    setFlat(false);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setSpacing(0);
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new RadioItem(items.at(i), this);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        m_group.addButton(b, i);
        m_buttons.push_back(b);
        grid->addWidget(b, i % rows, i / rows);
    }
    if (!m_buttons.empty())
        m_buttons.front()->setChecked(true);
    updateTabStops();
    connect(&m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        updateTabStops();
        if (checked)
            emit clicked();
    });
}

int RadioGroup::itemIndex() const
{
    return m_group.checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < count())
        m_buttons.at(index)->setChecked(true);
}

QWidget *RadioGroup::focusTarget() const
{
    const int i = itemIndex();
    return i >= 0 ? m_buttons.at(i) : m_buttons.front();
}

void RadioGroup::updateTabStops()
{
    for (auto *b : m_buttons)
        b->setFocusPolicy(b->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

namespace {

QWidget *focusTargetOf(QWidget *control)
{
    if (auto *group = qobject_cast<RadioGroup *>(control))
        return group->focusTarget();
    return control;
}

bool hiddenWithinWindow(const QWidget *w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (w->isHidden())
            return true;
    return false;
}

} // namespace

void focusControl(QWidget *control)
{
    if (!control->isEnabled() || hiddenWithinWindow(control))
        raiseError(errtext::cannotFocus);
    focusTargetOf(control)->setFocus(Qt::OtherFocusReason);
}

void setControlEnabled(QWidget *control, bool enabled)
{
    if (!enabled) {
        QWidget *window = control->window();
        QWidget *focused = window->focusWidget();
        if (focused && (focused == control || control->isAncestorOf(focused)))
            focused->clearFocus();
    }
    control->setEnabled(enabled);
}

// ---- ListBox ----------------------------------------------------------------

namespace {

// Draws the items with their text 2 px further left than Qt's item margin,
// about where a plain list box puts it, so that "1000000" fits the list.
class ListBoxItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted = option;
        shifted.rect.adjust(-2, 0, 0, 0);
        QStyleOptionViewItem item = shifted;
        initStyleOption(&item, index);
        const QWidget *widget = item.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        // Where the style starts the text, and the columns from there to the
        // list's edge, less one that stays blank. The ink may reach past the
        // advance (a bold face the system makes draws each stroke wider).
        const int start = textRect.left() + style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int room = option.rect.right() - start;
        const int needed = std::max(item.fontMetrics.horizontalAdvance(item.text),
                                    item.fontMetrics.tightBoundingRect(item.text).right() + 1);
        if (needed <= room || room <= 0) {
            QStyledItemDelegate::paint(painter, shifted, index);
            return;
        }
        // A font wider than the one the list is measured for (Windows draws a
        // bold face it does not have one pixel wider a character): the text
        // is drawn narrowed to the room there is, so that "1000000" is read
        // whole rather than cut at the edge.
        const QString text = item.text;
        item.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        const QPalette::ColorGroup group = (item.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(
            group, (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        painter->translate(start, 0);
        painter->scale(qreal(room) / needed, 1);
        painter->drawText(QRect(0, textRect.top(), needed, textRect.height()), int(item.displayAlignment), text);
        painter->restore();
    }
};

} // namespace

ListBox::ListBox(const QStringList &items, QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    // The longest item, "1000000", only just fits: never replace its end with "...".
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new ListBoxItemDelegate(this));
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, this);
        item->setSizeHint(QSize(0, 23));
    }
}

void ListBox::focusInEvent(QFocusEvent *e)
{
    QListWidget::focusInEvent(e);
    // A click into the list picks at once and is said as a pick; a window that
    // comes back to the front brings back the focus the pupil left there.
    if (e->reason() != Qt::MouseFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        emit focusEntered();
}

void ListBox::keyPressEvent(QKeyEvent *e)
{
    const int before = currentRow();
    QListWidget::keyPressEvent(e);
    if (currentRow() != before)
        emit picked();
}

void ListBox::mousePressEvent(QMouseEvent *e)
{
    if (!isPrimaryButtonEvent(e)) {
        e->accept();
        return;
    }
    m_rowAtPress = currentRow();
    QListWidget::mousePressEvent(e);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (!isPrimaryButtonEvent(e)) {
        e->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(e);
}

void ListBox::mouseReleaseEvent(QMouseEvent *e)
{
    if (!isPrimaryButtonEvent(e)) {
        e->accept();
        return;
    }
    const int rowAtPress = m_rowAtPress;
    m_rowAtPress = -1;
    QListWidget::mouseReleaseEvent(e);
    // A click on an item is a pick even when it was already selected.
    if (currentRow() != rowAtPress || itemAt(e->position().toPoint()))
        emit picked();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    const auto flags = QListWidget::selectionCommand(index, event);
    if (flags.testFlag(QItemSelectionModel::Deselect))
        return QItemSelectionModel::NoUpdate;
    return flags;
}
