#include "platform/controls.h"

#include "platform/error.h"

#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPalette>

void installFontSubstitutions()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QFont::insertSubstitutions(fontname::msPGothic, {QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic")});
    QFont::insertSubstitutions(fontname::msGothic, {QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic"), QStringLiteral("VL Gothic")});
    QFont::insertSubstitutions(fontname::timesNewRoman, {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos")});
}

QFont makeFont(const QString &family, int pixels, bool bold, bool italic)
{
    QFont font(family);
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

RadioGroup::RadioGroup(const QStringList &items, int columns, QWidget *parent) : QGroupBox(parent)
{
    setFlat(false);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setSpacing(0);
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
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
