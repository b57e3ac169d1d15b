#include "windows/U_Jishu.h"

#include "logic/bank.h"
#include "logic/checknumber.h"
#include "logic/identity.h"
#include "platform/guard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QStyledItemDelegate>

namespace {

// How long the pupil has for each prompt of the test, counted down one second
// at a time on the window's LblNokoriJikan.
constexpr int answerSeconds = 7;
constexpr int countdownTickMs = 1000;
// How long the answer stays in sight after a miss before 次 comes back: the
// memorise pause the message names.
constexpr int memorisePauseMs = 10000;
const QString memoriseText = QStringLiteral("10秒間覚えてください");
// The seconds left that a screen reader says: 3, 2 and 1.
constexpr int lastSecondsSaid = 3;
const QColor navy(0x00, 0x00, 0x80);

void setColours(QWidget *w, const QColor &background, const QColor &text)
{
    QPalette pal = w->palette();
    if (background.isValid()) {
        pal.setColor(QPalette::Window, background);
        w->setAutoFillBackground(true);
    }
    pal.setColor(QPalette::WindowText, text);
    w->setPalette(pal);
}

// A panel with a lowered inner and outer bevel.
QFrame *makePanel(QWidget *parent, const QString &name, const QColor &background)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setColours(panel, background, Qt::black);
    return panel;
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, const QFont &font)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A counter in a label: its text read as an integer. The counter labels only
// ever hold numbers this window wrote, so the error cannot come in use; it
// stays so that a label that lost its number is reported instead of being
// counted on from 0.
qint32 labelValue(const QLabel *label)
{
    bool ok = false;
    const qint32 value = label->text().toInt(&ok);
    if (!ok)
        raiseError(errtext::notInteger(label->text()));
    return value;
}

} // namespace

// ---- The window -------------------------------------------------------------

TF_Jishu::TF_Jishu(Services &services)
    : Form(services, drillCaption(), 632, 373, TitleButtons::None),
      MP1(services),
      MP2(services),
      Timer1(services, [this] { Timer1Timer(); }),
      Timer2(services, [this] { Timer2Timer(); })
{
    setObjectName(QStringLiteral("F_Jishu"));
    build();
}

TF_Jishu::ValueRow TF_Jishu::addValueRow(int row, const QString &title, const QString &titleName,
                                         const QString &boxName, const QString &valueName, const QString &unit,
                                         const QString &unitName, int unitLeft)
{
    const QFont titleFont = makeFont(fontname::msGothic, 16);
    const int titleTop = 16 + 32 * row;

    QLabel *titleLabel = makeLabel(Panel4, titleName, title, titleFont);
    setColours(titleLabel, QColor(), Qt::white);
    place(titleLabel, 8, titleTop, 64, 16);

    QFrame *box = makePanel(Panel4, boxName, Qt::white);
    place(box, 76, titleTop - 8, 45, 25);

    QLabel *value = makeLabel(box, valueName, QStringLiteral("0"), makeFont(fontname::msPGothic, 16, true));
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    setColours(value, Qt::white, Qt::black);
    place(value, 4, 4, 37, row == 0 ? 17 : 16);
    // A screen reader reads the value as the label's name, as it is shown,
    // and the row's title as its description.
    value->setAccessibleDescription(title);

    QLabel *unitLabel = nullptr;
    if (!unit.isEmpty()) {
        unitLabel = makeLabel(Panel4, unitName, unit, titleFont);
        setColours(unitLabel, QColor(), Qt::white);
        place(unitLabel, unitLeft, titleTop, 16, 16);
    }
    return {titleLabel, box, value, unitLabel};
}

void TF_Jishu::build()
{
    ST1 = new StaticText(this);
    ST1->setObjectName(QStringLiteral("ST1"));
    ST1->setFont(makeFont(fontname::timesNewRoman, 101, true, true));
    place(ST1, 8, 8, 457, 129);

    ST3 = new StaticText(this);
    ST3->setObjectName(QStringLiteral("ST3"));
    ST3->setFont(makeFont(fontname::timesNewRoman, 56, true, true));
    place(ST3, 8, 144, 457, 65);

    Panel4 = makePanel(this, QStringLiteral("Panel4"), navy);
    place(Panel4, 472, 8, 153, 201);
    const ValueRow questions = addValueRow(0, QStringLiteral("問 題 数"), QStringLiteral("Label4"),
                                           QStringLiteral("Panel8"), QStringLiteral("LblMondaisu"), {}, {}, 0);
    const ValueRow correct = addValueRow(1, QStringLiteral("正 解 数"), QStringLiteral("Label1"),
                                         QStringLiteral("Panel5"), QStringLiteral("LblSeikai"), {}, {}, 0);
    const ValueRow wrong = addValueRow(2, QStringLiteral("誤 答 数"), QStringLiteral("Label2"),
                                       QStringLiteral("Panel6"), QStringLiteral("LblMachigai"), {}, {}, 0);
    const ValueRow rate
        = addValueRow(3, QStringLiteral("正 解 率"), QStringLiteral("Label3"), QStringLiteral("Panel7"),
                      QStringLiteral("LblSeikairitu"), QStringLiteral("％"), QStringLiteral("Label11"), 128);
    const ValueRow left
        = addValueRow(4, QStringLiteral("残り時間"), QStringLiteral("Label5"), QStringLiteral("Panel9"),
                      QStringLiteral("LblNokoriJikan"), QStringLiteral("秒"), QStringLiteral("Label12"), 127);
    const ValueRow total
        = addValueRow(5, QStringLiteral("合計時間"), QStringLiteral("Label6"), QStringLiteral("Panel1"),
                      QStringLiteral("LblGoukeiJikan"), QStringLiteral("秒"), QStringLiteral("Label9"), 127);
    Label4 = questions.title;
    Panel8 = questions.box;
    LblMondaisu = questions.value;
    Label1 = correct.title;
    Panel5 = correct.box;
    LblSeikai = correct.value;
    Label2 = wrong.title;
    Panel6 = wrong.box;
    LblMachigai = wrong.value;
    Label3 = rate.title;
    Panel7 = rate.box;
    LblSeikairitu = rate.value;
    Label11 = rate.unit;
    Label5 = left.title;
    Panel9 = left.box;
    LblNokoriJikan = left.value;
    Label12 = left.unit;
    Label6 = total.title;
    Panel1 = total.box;
    LblGoukeiJikan = total.value;
    Label9 = total.unit;

    const QFont listFont = makeFont(fontname::msPGothic, 23, true);
    LB1 = new ListBox(bank::multipliers(), this);
    LB1->setObjectName(QStringLiteral("LB1"));
    LB1->setFont(listFont);
    place(LB1, 8, 216, 105, 145);
    LB1->setAccessibleName(QStringLiteral("左の数"));

    Label7 = makeLabel(this, QStringLiteral("Label7"), QStringLiteral("⇒"), makeFont(fontname::msPGothic, 32, true));
    place(Label7, 120, 272, 33, 41);

    LB2 = new ListBox(bank::multipliers(), this);
    LB2->setObjectName(QStringLiteral("LB2"));
    LB2->setFont(listFont);
    place(LB2, 160, 216, 105, 145);
    LB2->setAccessibleName(QStringLiteral("右の数"));

    ST2 = new StaticText(this);
    ST2->setObjectName(QStringLiteral("ST2"));
    ST2->setFont(makeFont(fontname::msPGothic, 80));
    place(ST2, 280, 216, 81, 81);

    PB1 = new QProgressBar(this);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB1->setRange(0, 100);
    PB1->setValue(0);
    PB1->setTextVisible(false);
    place(PB1, 368, 216, 257, 24);
    PB1->setAccessibleName(QStringLiteral("進み具合"));

    RG1 = new RadioGroup(bank::categoryNames(), 2, this);
    RG1->setObjectName(QStringLiteral("RG1"));
    RG1->setFont(makeFont(fontname::msPGothic, 16, true));
    place(RG1, 368, 240, 257, 57);
    RG1->setAccessibleName(QStringLiteral("分野"));

    const QFont buttonFont = makeFont(fontname::msPGothic, 16, true);
    auto makeButton = [this, &buttonFont](const QString &name, const QString &caption, int buttonLeft) {
        auto *button = new PushButton(caption, this);
        button->setObjectName(name);
        button->setFont(buttonFont);
        place(button, buttonLeft, 304, 81, 57);
        return button;
    };
    BtnHantei = makeButton(QStringLiteral("BtnHantei"), QStringLiteral("判定"), 280);
    BtnNext = makeButton(QStringLiteral("BtnNext"), QStringLiteral("次"), 368);
    BtnNext->setEnabled(false);
    BtnReset = makeButton(QStringLiteral("BtnReset"), QStringLiteral("リセット"), 456);
    BtnClose = makeButton(QStringLiteral("BtnClose"), QStringLiteral("終了"), 544);

    setTabStops({RG1, BtnNext, LB1, LB2, BtnHantei, BtnReset, BtnClose});
    // The memorise box asks the pupil to learn the answer on show: the boxes
    // of this window leave the prompt and the answer in sight.
    keepInSightOfBoxes(ST3);

    connect(LB1, &ListBox::picked, this, guarded(this, &TF_Jishu::LB1Click));
    connect(LB2, &ListBox::picked, this, guarded(this, &TF_Jishu::LB2Click));
    // The number picked in a list, once the screen reader has named the list.
    for (ListBox *list : {LB1, LB2})
        connect(list, &ListBox::focusEntered, this, [this, list] {
            if (const QListWidgetItem *item = list->currentItem())
                announce(item->text(), Announcer::Politeness::Polite);
        });
    connect(RG1, &RadioGroup::clicked, this, guarded(this, &TF_Jishu::RG1Click));
    connect(BtnHantei, &QPushButton::clicked, this, guarded(this, &TF_Jishu::BtnHanteiClick));
    connect(BtnNext, &QPushButton::clicked, this, guarded(this, &TF_Jishu::BtnNextClick));
    connect(BtnReset, &QPushButton::clicked, this, guarded(this, &TF_Jishu::BtnResetClick));
    connect(BtnClose, &QPushButton::clicked, this, guarded(this, &TF_Jishu::BtnCloseClick));
}

// ---- Window handlers ----------------------------------------------------------

void TF_Jishu::FormCreate()
{
    MP1.open(QStringLiteral("MP1.wav"));
    MP2.open(QStringLiteral("MP2.wav"));
    Init();
}

void TF_Jishu::FormShow()
{
    const QByteArray letter = identitySteps(services(), SeitoBangou);
    Init();
    setControlEnabled(BtnReset, true);
    focusControl(RG1);
    LB1->setItemIndex(0);
    LB2->setItemIndex(0);
    ST2->setText(fromShiftJis(letter));
    // The registered letter, after the window's title and the focus.
    announce(ST2->text(), Announcer::Politeness::Polite);
    if (m_cuesClosed) {
        MP1.open(QStringLiteral("MP1.wav"));
        MP2.open(QStringLiteral("MP2.wav"));
        m_cuesClosed = false;
    }
}

void TF_Jishu::LB1Click()
{
    if (LB1->itemIndex() != 0)
        LB2->setItemIndex(0);
    if (BtnHantei->isEnabled())
        focusControl(BtnHantei);
    announcePick(LB1);
}

void TF_Jishu::LB2Click()
{
    if (LB2->itemIndex() != 0)
        LB1->setItemIndex(0);
    if (BtnHantei->isEnabled())
        focusControl(BtnHantei);
    announcePick(LB2);
}

// The number picked: the focus may have gone on to 判定, which says nothing of it.
void TF_Jishu::announcePick(const ListBox *list)
{
    if (const QListWidgetItem *item = list->currentItem())
        announce(item->text(), Announcer::Politeness::Assertive);
}

void TF_Jishu::RG1Click()
{
    setControlEnabled(BtnNext, false);
    setControlEnabled(BtnHantei, false);
}

void TF_Jishu::BtnCloseClick()
{
    Timer1.setInterval(0);
    Timer2.setInterval(0);
    MP1.close();
    MP2.close();
    m_cuesClosed = true;
    hideForm();
    emit finished();
}

// ---- The test -------------------------------------------------------------------

void TF_Jishu::Init()
{
    for (QLabel *label : {LblMondaisu, LblSeikai, LblMachigai, LblSeikairitu, LblNokoriJikan, LblGoukeiJikan})
        label->setText(QStringLiteral("0"));
    PB1->setValue(0);
    ST1->clear();
    ST2->clear();
    ST3->clear();
    setControlEnabled(BtnHantei, false);
    setControlEnabled(BtnNext, false);
    Ichi = 0;
    Timer1.setInterval(0);
    Timer2.setInterval(0);
}

void TF_Jishu::BtnResetClick()
{
    const int length = testLength(category());
    if (length > 0)
        PB1->setMaximum(length);
    Init();
    setControlEnabled(BtnNext, true);
    focusControl(BtnNext);
    setControlEnabled(BtnReset, false);
    Goukei = 0;
    SeikaiSu = 0;
    GotouSu = 0;
    m_random.seed(static_cast<std::mt19937::result_type>(services().clock->msecsSinceMidnight()));
    drawOrder(Junban, category(), PB1->maximum(), m_random);
}

void TF_Jishu::BtnNextClick()
{
    services().audio->beep();
    Ichi = checkedAdd<int>(Ichi, 1);
    setControlEnabled(BtnNext, false);
    setControlEnabled(BtnHantei, true);
    ST2->clear();
    ST3->clear();
    LB1->setItemIndex(0);
    LB2->setItemIndex(0);
    LblNokoriJikan->setText(QString::number(answerSeconds));
    // A pause never outlives the prompt it belongs to. A second pause (after a
    // time-up whose message stayed open past the pause, closing the message
    // starts the pause again) may still be running now; left running, it would
    // keep the next miss from starting a whole pause of its own, because
    // Timer::setInterval ignores a call with the period the timer already has.
    Timer2.setInterval(0);
    if (PB1->value() < PB1->maximum()) {
        Nokori = answerSeconds;
        Timer1.setInterval(0);
        Timer1.setInterval(countdownTickMs);
        ST1->setText(bank::Mondai(category(), Junban[Ichi]));
        // Nothing the focus says tells the prompt.
        announce(ST1->text(), Announcer::Politeness::Assertive);
        return;
    }
    Timer1.setInterval(0);
    setControlEnabled(BtnReset, true);
    // The day of the month from the calendar, whatever the system writes dates like.
    const int day = services().clock->today().day();
    const qint32 rate = labelValue(LblSeikairitu);
    if (rate == 100) {
        ST1->setText(QStringLiteral("CLEAR!"));
        focusControl(RG1);
        announce(ST1->text(), Announcer::Politeness::Assertive);
        services().dialogs->message(completionMessage(day, SeitoBangou, category()));
    } else {
        ST1->setText(QStringLiteral("AGAIN!"));
        focusControl(BtnReset);
        announce(ST1->text(), Announcer::Politeness::Assertive);
    }
    setControlEnabled(BtnNext, false);
    setControlEnabled(BtnHantei, false);
}

void TF_Jishu::BtnHanteiClick()
{
    m_cueFailure.clear();
    setControlEnabled(BtnHantei, false);
    Timer1.setInterval(0);
    countUp(LblMondaisu);
    ST3->setText(bank::Kaitou(category(), Junban[Ichi]));
    const bool correct = LB1->itemIndex() == bank::SeikaiLB1(category(), Junban[Ichi])
        && LB2->itemIndex() == bank::SeikaiLB2(category(), Junban[Ichi]);
    if (correct) {
        PB1->setValue(checkedAdd(PB1->value(), 1));
        ST2->setText(QStringLiteral("○"));
        SeikaiSu = checkedAdd(SeikaiSu, 1);
        countUp(LblSeikai);
        playCue(MP1);
        setControlEnabled(BtnNext, true);
        focusControl(BtnNext);
        announce(shownTogether({ST2->text(), ST3->text()}), Announcer::Politeness::Assertive);
    } else {
        ST2->setText(QStringLiteral("×"));
        announce(shownTogether({ST2->text(), ST3->text()}), Announcer::Politeness::Assertive);
        Fuseikai();
    }
    rateUpdate();
    m_cueFailure.raiseIfAny();
}

void TF_Jishu::Timer1Timer()
{
    Nokori = checkedSub(Nokori, 1);
    Goukei = checkedAdd(Goukei, 1);
    LblNokoriJikan->setText(QString::number(Nokori));
    LblGoukeiJikan->setText(QString::number(Goukei));
    // The last seconds only: the prompt, said at 次, is heard whole first.
    if (Nokori > 0 && Nokori <= lastSecondsSaid)
        announce(shownTogether({LblNokoriJikan->text(), Label12->text()}), Announcer::Politeness::Polite);
    if (Nokori != 0)
        return;
    m_cueFailure.clear();
    Timer1.setInterval(0);
    ST1->setText(QStringLiteral("TIME UP"));
    ST3->setText(bank::Kaitou(category(), Junban[Ichi]));
    announce(shownTogether({ST1->text(), ST3->text()}), Announcer::Politeness::Assertive);
    // The memorise pause runs from the time-up, before the message is shown;
    // Fuseikai's setting of the same period after the message leaves it so.
    Timer2.setInterval(memorisePauseMs);
    setControlEnabled(BtnNext, false);
    setControlEnabled(BtnHantei, false);
    Fuseikai();
    rateUpdate();
    m_cueFailure.raiseIfAny();
}

void TF_Jishu::Timer2Timer()
{
    // The pause ends only while no prompt is open: Next stops any pause still
    // running before it opens a prompt.
    services().audio->beep();
    setControlEnabled(BtnNext, true);
    focusControl(BtnNext);
    Timer2.setInterval(0);
}

void TF_Jishu::Fuseikai()
{
    countUp(LblMachigai);
    GotouSu = checkedAdd(GotouSu, 1);
    playCue(MP2);
    requeue(Junban, Ichi, PB1->maximum());
    // The entries after the missed one moved a place forward, so the next
    // prompt is now at this very position. Next moves on by one before it
    // shows a prompt: stepping back one here makes it show this position.
    Ichi = checkedSub<int>(Ichi, 1);
    services().dialogs->message(memoriseText);
    // After a wrong answer the pause starts now, at the closing of the message.
    // After a time-up it has run since the time-up: setting the period it
    // already has changes nothing (Timer::setInterval ignores such a call). If
    // it already ended while the message was open, this starts a second pause.
    Timer2.setInterval(memorisePauseMs);
}

void TF_Jishu::rateUpdate()
{
    const qint32 rate = checkedDiv(checkedMul(SeikaiSu, 100), checkedAdd(SeikaiSu, GotouSu));
    LblSeikairitu->setText(QString::number(rate));
}

void TF_Jishu::countUp(QLabel *label)
{
    label->setText(QString::number(checkedAdd(labelValue(label), 1)));
}
