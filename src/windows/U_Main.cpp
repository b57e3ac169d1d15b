#include "windows/U_Main.h"

#include "logic/bank.h"
#include "logic/identity.h"
#include "platform/controls.h"
#include "platform/guard.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

#include <random>

namespace {

// How long the pupil has for the next press of 次.
constexpr int timeLimitMs = 10000;

template <typename T>
T *named(T *control, const char *name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

TF_Main::TF_Main(Services &services)
    : Form(services, drillCaption(), 632, 373, TitleButtons::CloseBox),
      MP0(services),
      Timer0(services, [this] { Timer0Timer(); })
{
    setObjectName(QStringLiteral("F_Main"));
    const QFont buttonFont = makeFont(fontname::msPGothic, 16, true);

    Label1 = named(new QLabel(QStringLiteral("問題数"), this), "Label1");
    place(Label1, 8, 272, 51, 16);
    Label1->setFont(makeFont(fontname::msGothic, 16, true));

    // The prompt area runs across the whole client width.
    ST1 = named(new StaticText(this), "ST1");
    place(ST1, 0, 0, 632, 169);
    ST1->setFont(makeFont(fontname::timesNewRoman, 144, true, true));

    ST2 = named(new StaticText(this), "ST2");
    place(ST2, 64, 264, 41, 33);
    ST2->setFont(makeFont(fontname::msPGothic, 32));
    ST2->setText(QStringLiteral("20"));

    PB1 = named(new QProgressBar(this), "PB1");
    place(PB1, 216, 264, 409, 33);
    PB1->setRange(0, 100);
    PB1->setValue(0); // a fresh QProgressBar sits below its minimum
    PB1->setTextVisible(false);
    PB1->setFocusPolicy(Qt::NoFocus);
    PB1->setAccessibleName(QStringLiteral("進み具合"));

    RG1 = named(new RadioGroup(bank::categoryNames(), 2, this), "RG1");
    place(RG1, 8, 296, 193, 65);
    RG1->setFont(buttonFont);
    RG1->setAccessibleName(QStringLiteral("分野"));

    BitBtn1 = named(new PushButton(QStringLiteral("閉じる(&C)"), this), "BitBtn1");
    place(BitBtn1, 528, 304, 97, 57);
    BitBtn1->setFont(buttonFont);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    BtnReset = named(new PushButton(QStringLiteral("リセット"), this), "BtnReset");
    place(BtnReset, 216, 304, 97, 57);
    BtnReset->setFont(buttonFont);

    BtnNext = named(new PushButton(QStringLiteral("次"), this), "BtnNext");
    place(BtnNext, 320, 304, 97, 57);
    BtnNext->setFont(buttonFont);
    BtnNext->setEnabled(false);

    ST3 = named(new StaticText(this), "ST3");
    place(ST3, 0, 168, 633, 89);
    ST3->setFont(makeFont(fontname::timesNewRoman, 75, true, true));

    UD1 = named(new ScrollBar(Qt::Horizontal, this), "UD1");
    place(UD1, 112, 264, 89, 33);
    UD1->setRange(10, 80);
    UD1->setValue(20);
    UD1->setSingleStep(1);
    UD1->setPageStep(1);
    // A screen reader names the scroll bar by what it chooses, and the label
    // beside it reads as its label.
    UD1->setAccessibleName(QStringLiteral("問題数"));
    Label1->setBuddy(UD1);

    BtnJishu = named(new PushButton(QStringLiteral("自習"), this), "BtnJishu");
    place(BtnJishu, 424, 304, 97, 57);
    BtnJishu->setFont(buttonFont);

    setTabStops({UD1, RG1, BtnReset, BtnNext, BtnJishu, BitBtn1});

    connect(UD1, &QScrollBar::valueChanged, this, guarded(this, &TF_Main::UD1Change));
    connect(RG1, &RadioGroup::clicked, this, guarded(this, &TF_Main::RG1Click));
    connect(BtnReset, &QPushButton::clicked, this, guarded(this, &TF_Main::BtnResetClick));
    connect(BtnNext, &QPushButton::clicked, this, guarded(this, &TF_Main::BtnNextClick));
    connect(BtnJishu, &QPushButton::clicked, this, guarded(this, &TF_Main::BtnJishuClick));
    // The close button runs none of the drill's handlers: it only asks the
    // window to close, which ends the program.
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Main::closeForm);
}

void TF_Main::FormCreate()
{
    Bangou = 0;
    MP0.open(QStringLiteral("MP0.wav"));
    Timer0.setInterval(0);
}

void TF_Main::UD1Change()
{
    ST2->setText(QString::number(UD1->value()));
}

// Another category spoils the run: a new one needs Reset.
void TF_Main::RG1Click()
{
    setControlEnabled(BtnNext, false);
}

void TF_Main::BtnResetClick()
{
    Timer0.setInterval(0);
    PB1->setMaximum(ST2->text().toInt());
    PB1->setValue(0);
    ST1->setText(QString());
    ST3->setText(QString());
    setControlEnabled(BtnNext, true);
    focusControl(BtnNext);
    Zenkai.clear();
}

void TF_Main::BtnNextClick()
{
    services().audio->beep();
    if (PB1->value() < PB1->maximum()) {
        PB1->setValue(checkedAdd(PB1->value(), 1));
        // 0 first: the limit starts afresh from this press even while it runs.
        Timer0.setInterval(0);
        Timer0.setInterval(timeLimitMs);
        std::mt19937 generator(static_cast<std::mt19937::result_type>(services().clock->msecsSinceMidnight()));
        std::uniform_int_distribution<int> entry(1, bank::entryCount);
        // Every category holds at least two different texts, so this ends.
        do {
            Bangou = entry(generator);
            ST1->setText(bank::Mondai(RG1->itemIndex(), Bangou));
        } while (ST1->text().isEmpty() || ST1->text() == Zenkai);
        Zenkai = ST1->text();
        // The focus stays on 次, which says nothing of the prompt.
        services().announcer->announce(ST1->text(), Announcer::Politeness::Assertive);
    } else {
        Timer0.setInterval(0);
        ST1->setText(QStringLiteral("CLEAR!"));
        focusControl(RG1);
        setControlEnabled(BtnNext, false);
        services().announcer->announce(ST1->text(), Announcer::Politeness::Assertive);
    }
}

void TF_Main::Timer0Timer()
{
    ST1->setText(QStringLiteral("TIME UP"));
    ST3->setText(bank::Kaitou(RG1->itemIndex(), Bangou));
    // A cue that cannot play must not cut the time-up short: the limit would
    // keep running and the time-up would come back every ten seconds. The
    // failure is reported once, after the run has been ended.
    HeldError playFailure;
    playFailure.run([this] { MP0.play(); });
    focusControl(BtnReset);
    setControlEnabled(BtnNext, false);
    Timer0.setInterval(0);
    // After the move to リセット, so that the screen reader says it after the button.
    services().announcer->announce(shownTogether({ST1->text(), ST3->text()}), Announcer::Politeness::Assertive);
    playFailure.raiseIfAny();
}

// A hidden window keeps its prompt but runs no time limit.
void TF_Main::FormHide()
{
    Timer0.setInterval(0);
}

void TF_Main::BtnJishuClick()
{
    const QByteArray text = identityRead(services());
    hideForm();
    emit selfStudyRequested(!isUnregisteredMarker(text));
}

void TF_Main::onCloseRequest()
{
    emit closeRequested();
}
