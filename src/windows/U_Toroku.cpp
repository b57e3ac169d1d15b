/*
 * Keeps the pupil's choice in the label's text alone: moving the scroll bar rewrites it, showing
 * the window announces it, and the button stores it. The button and a close request both hide the
 * window before emitting their signal.
 */
#include "windows/U_Toroku.h"

#include "logic/identity.h"
#include "platform/guard.h"

TF_Toroku::TF_Toroku(Services &services) : Form(services, QStringLiteral("登録"), 242, 95, TitleButtons::CloseBox)
{
    setObjectName(QStringLiteral("F_Toroku"));

    ST1 = new StaticText(this);
    ST1->setObjectName(QStringLiteral("ST1"));
    place(ST1, 8, 5, 81, 81);
    ST1->setFont(makeFont(fontname::msPGothic, 80));
    // Set by hand to match the scroll bar's starting value 1, because valueChanged is connected
    // only at the end and SB1Change does not run during construction.
    ST1->setText(QStringLiteral("A"));

    SB1 = new ScrollBar(Qt::Horizontal, this);
    SB1->setObjectName(QStringLiteral("SB1"));
    place(SB1, 96, 8, 41, 81);
    SB1->setRange(1, 25);
    SB1->setValue(1);
    SB1->setSingleStep(1);
    SB1->setPageStep(1);
    SB1->setAccessibleName(QStringLiteral("生徒番号"));

    Btn1 = new PushButton(QStringLiteral("登録"), this);
    Btn1->setObjectName(QStringLiteral("Btn1"));
    place(Btn1, 144, 8, 89, 81);
    Btn1->setFont(makeFont(fontname::msPGothic, 37));

    setTabStops({SB1, Btn1});

    connect(SB1, &QScrollBar::valueChanged, this, guarded(this, &TF_Toroku::SB1Change));
    connect(Btn1, &QPushButton::clicked, this, guarded(this, &TF_Toroku::Btn1Click));
}

void TF_Toroku::SB1Change()
{
    ST1->setText(studentLetter(SB1->value()));
    // The scroll bar says its number; the letter is what the pupil chooses.
    services().announcer->announce(ST1->text(), Announcer::Politeness::Polite);
}

void TF_Toroku::onShowing()
{
    // Nothing here resets the letter, so a window shown again announces the last one chosen.
    services().announcer->announce(ST1->text(), Announcer::Politeness::Polite);
}

void TF_Toroku::Btn1Click()
{
    // Written first, so an exception here leaves the window open and registered() unsent.
    identityWrite(services(), ST1->text().toLatin1());
    hideForm();
    emit registered();
}

void TF_Toroku::onCloseRequest()
{
    hideForm();
    emit closed();
}
