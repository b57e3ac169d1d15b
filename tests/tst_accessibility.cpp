// What assistive technology reads from the windows and boxes, through Qt's
// accessibility interfaces in the process: names, descriptions, values and the
// update events that keep a screen reader's view current.

#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "logic/bank.h"
#include "platform/announce/announce.h"
#include "platform/real_services.h"
#include "support/program.h"
#include "support/pupil.h"

#include <QAccessible>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <functional>
#include <vector>

namespace {

// One update event as a screen reader would get it, with what the object's
// interface read at that moment.
struct Update
{
    QObject *object;
    QAccessible::Event type;
    QString name;
    QVariant value; // what a value change carried
};

// Global because Qt's update handler is a plain function pointer that carries no context. init()
// empties it before each test, and the change tests empty it again just before the step they
// watch.
std::vector<Update> updates;

void recordUpdate(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    QVariant value;
    if (event->type() == QAccessible::ValueChanged)
        value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
    updates.push_back({event->object(), event->type(), iface ? iface->text(QAccessible::Name) : QString(), value});
}

// One matching event is enough; how many came and in which order does not matter.
bool reported(QObject *object, QAccessible::Event type)
{
    for (const Update &u : updates)
        if (u.object == object && u.type == type)
            return true;
    return false;
}

// The name the last name-change event of `object` carried.
QString lastReportedName(QObject *object)
{
    // Later matches overwrite earlier ones. A label that is cleared and then filled again within
    // one step counts with its final report. Without a name event the result stays a null string.
    QString name;
    for (const Update &u : updates)
        if (u.object == object && u.type == QAccessible::NameChanged)
            name = u.name;
    return name;
}

// The interface belongs to Qt's accessibility cache, so callers must not delete it.
QAccessibleInterface *ifaceOf(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// Dereferences the interface unchecked, so it is meant for objects that have one, such as the
// widgets the tests pass.
QString nameOf(QObject *o)
{
    return ifaceOf(o)->text(QAccessible::Name);
}

// Depth first, parent before children. Null children are passed over, but the interface handed in
// must not be null.
void walk(QAccessibleInterface *iface, const std::function<void(QAccessibleInterface *)> &visit)
{
    visit(iface);
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface *child = iface->child(i))
            walk(child, visit);
}

// What is wrong with a window's (or box's) accessibility tree: focusable,
// enabled controls without a name, two focusable controls with one name, a
// label whose name is not its text.
QStringList treeFaults(QWidget *window)
{
    // Faults are collected rather than asserted on the spot, so that one failing run lists every
    // fault of the window together.
    QStringList faults;
    QHash<QString, QString> focusableNames; // name -> object name
    int labels = 0;
    walk(ifaceOf(window), [&](QAccessibleInterface *iface) {
        auto *widget = qobject_cast<QWidget *>(iface->object());
        if (!widget || widget == window)
            return; // items of a list belong to their list
        const QString name = iface->text(QAccessible::Name);
        const QAccessible::State state = iface->state();
        // Widgets without an object name, as can occur inside Qt's own dialogs, are reported by
        // class name.
        const QString who = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                           : widget->objectName();
        if (state.focusable) {
            // A disabled control may go without a name, but it still enters the map below. A
            // disabled and an enabled control with the same name therefore count as a fault.
            if (!state.disabled && name.trimmed().isEmpty())
                faults << who + QStringLiteral(": focusable without a name");
            if (focusableNames.contains(name))
                faults << who + QStringLiteral(" and ") + focusableNames.value(name)
                        + QStringLiteral(" share the name ") + name;
            // Replaces an earlier holder of the name, so a third control with it is reported
            // against the second.
            focusableNames.insert(name, who);
        }
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            ++labels;
            if (name != label->text())
                faults << QStringLiteral("%1 reads \"%2\" but shows \"%3\"").arg(who, name, label->text());
        }
    });
    // An empty or cut-off tree would yield no faults and pass unnoticed. Requiring at least one
    // label makes such a walk fail.
    if (labels == 0)
        faults << QStringLiteral("no label found in the tree");
    return faults;
}

// The program over fake services, with the one walk these tests share.
struct Program : StartedProgram
{
    // With "C" 自習 leads to the self-study window; the tests pass "Z" where it has to lead to the
    // registration window first.
    explicit Program(const QByteArray &data = "C") : StartedProgram(data) {}

    // The self-study window shown (from the main window's 自習) and the first prompt open.
    void startTest()
    {
        // The order matters: the window has to be shown before its buttons take clicks, and リセット
        // sets up the test that 次 then steps through.
        pupil::selfStudy(main());
        pupil::reset(jishu());
        pupil::next(jishu());
    }
};

// What the system's announcer handed to the screen reader inside `window`, in
// order, each read now (a later announcement must not change an earlier
// one). On Linux each is an object with the role of a notification, shown
// inside the window, invisible and never focused; on Windows a value change of
// the window that carries the text (Qt's UI Automation bridge raises it as a
// notification).
QStringList announcedIn(QWidget *window)
{
    QStringList texts;
    for (const Update &u : updates) {
#ifdef Q_OS_WIN
        if (u.object == window && u.type == QAccessible::ValueChanged && u.value.typeId() == QMetaType::QString)
            texts << u.value.toString();
#else
        auto *widget = qobject_cast<QWidget *>(u.object);
        if (u.type != QAccessible::ObjectShow || !widget || widget->window() != window || widget == window)
            continue;
        QAccessibleInterface *iface = ifaceOf(widget);
        if (iface->role() != QAccessible::Notification)
            continue;
        if (widget->width() > 1 || widget->height() > 1 || widget->focusPolicy() != Qt::NoFocus)
            texts << QStringLiteral("(seen or focusable)");
        texts << iface->text(QAccessible::Name);
#endif
    }
    return texts;
}

// The value labels of the self-study window with their title labels.
QList<QPair<QLabel *, QLabel *>> valueRows(TF_Jishu &w)
{
    // statisticsReadAsShown() matches these rows by position with its expected texts, so a change
    // of order here needs the same change there. The numbers of the title labels do not follow the
    // order of the rows.
    return {{w.LblMondaisu, w.Label4},   {w.LblSeikai, w.Label1},      {w.LblMachigai, w.Label2},
            {w.LblSeikairitu, w.Label3}, {w.LblNokoriJikan, w.Label5}, {w.LblGoukeiJikan, w.Label6}};
}

} // namespace

class TstAccessibility : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // QTest calls this before every data row as well as every test function, so no row sees events
    // from the one before.
    void init() { updates.clear(); }

    void windowTrees_data();
    void windowTrees();
    void statisticsReadAsShown();
    void controlsSayWhatTheyAre();
    void progressBarsExposeValueAndMaximum();
    void boxTrees_data();
    void boxTrees();

    void changesAreReported_data();
    void changesAreReported();

    void announcementsWaitForTheHandler();
    void announcementsWaitForTheNextWindow();
};

void TstAccessibility::initTestCase()
{
    // Without a screen reader Qt sends no update events; switch them on as an
    // assistive technology would, and record them.
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    // The platform plugin may offer no accessibility support. A failure here stops the run before
    // tests that could not receive any event.
    QVERIFY(platform);
    platform->setActive(true);
    // Stays installed for the whole run; the previous handler, which this call returns, is not
    // kept.
    QAccessible::installUpdateHandler(recordUpdate);
    QVERIFY(QAccessible::isActive());
}

// Each value is a state that windowTrees() drives a fresh program to. A new value needs a data row
// and a case in the switch, which also has to point `window` at the window to examine.
enum class Scene {
    MainAtStart,
    MainDuringDrill,
    MainAfterTimeUp,
    MainAfterClear,
    JishuShown,
    JishuPromptOpen,
    JishuAfterRightAnswer,
    JishuAfterWrongAnswer,
    JishuAfterTimeUp,
    TorokuShown,
    TorokuScrolled,
    JishuAfterRegistration,
};
// Makes the enum known to Qt's meta-type system, through which QTest stores and fetches column
// values.
Q_DECLARE_METATYPE(Scene)

void TstAccessibility::windowTrees_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::newRow("main window at start") << Scene::MainAtStart;
    QTest::newRow("main window, drill step") << Scene::MainDuringDrill;
    QTest::newRow("main window, time-up") << Scene::MainAfterTimeUp;
    QTest::newRow("main window, CLEAR!") << Scene::MainAfterClear;
    QTest::newRow("self-study window shown") << Scene::JishuShown;
    QTest::newRow("self-study window, prompt open") << Scene::JishuPromptOpen;
    QTest::newRow("self-study window, right answer judged") << Scene::JishuAfterRightAnswer;
    QTest::newRow("self-study window, wrong answer judged") << Scene::JishuAfterWrongAnswer;
    QTest::newRow("self-study window, time-up") << Scene::JishuAfterTimeUp;
    QTest::newRow("registration window shown") << Scene::TorokuShown;
    QTest::newRow("registration window, letter scrolled") << Scene::TorokuScrolled;
    QTest::newRow("self-study window after registration") << Scene::JishuAfterRegistration;
}

// Every focusable control is named, no two share a name, every label reads
// what it shows, before and after the steps of a drill, a test and a registration.
void TstAccessibility::windowTrees()
{
    QFETCH(Scene, scene);
    // These scenes have to pass through the registration window, so they start from "Z" data.
    const bool unregistered
        = scene == Scene::TorokuShown || scene == Scene::TorokuScrolled || scene == Scene::JishuAfterRegistration;
    Program p(unregistered ? "Z" : "C");
    TF_Main &m = p.main();
    QWidget *window = &m;
    switch (scene) {
    case Scene::MainAtStart:
        break;
    case Scene::MainDuringDrill:
        pupil::reset(m);
        pupil::next(m);
        pupil::next(m);
        QVERIFY(!m.ST1->text().isEmpty());
        break;
    case Scene::MainAfterTimeUp:
        pupil::reset(m);
        pupil::next(m);
        // Ten seconds of virtual time use up the drill prompt's time; no real waiting is involved.
        p.fx.clock.advance(10000);
        QCOMPARE(m.ST1->text(), QStringLiteral("TIME UP"));
        QVERIFY(!m.ST3->text().isEmpty());
        break;
    case Scene::MainAfterClear:
        // The length has to be set before リセット, which takes it over for the drill.
        m.UD1->setValue(10);
        pupil::reset(m);
        // Ten presses show the ten prompts, and the eleventh ends the drill with CLEAR!.
        for (int i = 0; i < 11; ++i)
            pupil::next(m);
        QCOMPARE(m.ST1->text(), QStringLiteral("CLEAR!"));
        break;
    case Scene::JishuShown:
        pupil::selfStudy(m);
        window = &p.jishu();
        break;
    case Scene::JishuPromptOpen:
        p.startTest();
        // Two of the prompt's seven seconds pass, so the tree is read in the middle of the
        // countdown.
        p.fx.clock.advance(2000);
        window = &p.jishu();
        break;
    case Scene::JishuAfterRightAnswer:
        p.startTest();
        pupil::answer(p.jishu(), true);
        QCOMPARE(p.jishu().ST2->text(), QStringLiteral("○"));
        window = &p.jishu();
        break;
    case Scene::JishuAfterWrongAnswer:
        p.startTest();
        pupil::answer(p.jishu(), false);
        QCOMPARE(p.jishu().ST2->text(), QStringLiteral("×"));
        window = &p.jishu();
        break;
    case Scene::JishuAfterTimeUp:
        p.startTest();
        // The self-study prompt runs out after 7 seconds, against 10 in the drill.
        p.fx.clock.advance(7000);
        QCOMPARE(p.jishu().ST1->text(), QStringLiteral("TIME UP"));
        window = &p.jishu();
        break;
    case Scene::TorokuShown:
        pupil::selfStudy(m);
        window = &p.toroku();
        break;
    case Scene::TorokuScrolled:
        pupil::selfStudy(m);
        // The letters start at A, so two steps give C.
        pupil::moveLetter(p.toroku(), 2);
        QCOMPARE(p.toroku().ST1->text(), QStringLiteral("C"));
        window = &p.toroku();
        break;
    case Scene::JishuAfterRegistration:
        pupil::selfStudy(m);
        pupil::moveLetter(p.toroku(), 1);
        pupil::registerLetter(p.toroku());
        // Registration leads on to the self-study window, which then shows the registered letter
        // B.
        QCOMPARE(p.jishu().ST2->text(), QStringLiteral("B"));
        window = &p.jishu();
        break;
    }
    // Accessible interfaces exist for hidden widgets too, so the tree check alone would not notice
    // that the scene failed to show its window.
    QVERIFY(window->isVisible());
    const QStringList faults = treeFaults(window);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// The statistics values read what the window shows, each with its title tied
// to it as its description, and no two values read the same title.
void TstAccessibility::statisticsReadAsShown()
{
    Program p;
    p.startTest();
    pupil::answer(p.jishu(), true);
    pupil::next(p.jishu());
    // The first prompt was answered with the clock standing still, so just these 3 seconds count:
    // 7 - 3 = 4 left and 0 + 3 = 3 in all. One right out of two gives 50.
    p.fx.clock.advance(3000);
    pupil::answer(p.jishu(), false);
    TF_Jishu &w = p.jishu();
    // 2 judged, 1 right, 1 wrong, 50 %, 4 s left, 3 s in all.
    const QStringList shown{QStringLiteral("2"),  QStringLiteral("1"), QStringLiteral("1"),
                            QStringLiteral("50"), QStringLiteral("4"), QStringLiteral("3")};
    const auto rows = valueRows(w);
    for (int i = 0; i < rows.size(); ++i) {
        QLabel *value = rows.at(i).first;
        QLabel *title = rows.at(i).second;
        QCOMPARE(value->text(), shown.at(i));
        QCOMPARE(nameOf(value), shown.at(i));
        // Right and wrong both read "1" here, so the description is what tells the two values
        // apart.
        QCOMPARE(ifaceOf(value)->text(QAccessible::Description), title->text());
        QCOMPARE(nameOf(title), title->text());
    }
}

// The scroll bars and the lists say what they choose; the radio items are
// their categories; the buttons their captions.
void TstAccessibility::controlsSayWhatTheyAre()
{
    // No button is pressed first, so the names have to be in place before any window has been
    // used.
    Program p("Z");
    TF_Main &m = p.main();
    TF_Jishu &j = p.jishu();
    TF_Toroku &t = p.toroku();
    QCOMPARE(nameOf(m.UD1), QStringLiteral("問題数"));
    QCOMPARE(nameOf(t.SB1), QStringLiteral("生徒番号"));
    QCOMPARE(nameOf(j.LB1), QStringLiteral("左の数"));
    QCOMPARE(nameOf(j.LB2), QStringLiteral("右の数"));
    // The label beside the length scroll bar is its label.
    const auto labelled = ifaceOf(m.UD1)->relations(QAccessible::Label);
    // Each relation is a pair of interface and relation type, so `first` of the entry is the
    // interface of the labelling widget.
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), m.Label1);
    for (RadioGroup *group : {m.RG1, j.RG1})
        for (int i = 0; i < group->count(); ++i)
            QCOMPARE(nameOf(group->button(i)), bank::categoryNames().at(i));
    QCOMPARE(nameOf(m.BitBtn1), QStringLiteral("閉じる(C)"));
    // The casts give the braced list a single element type, which its deduction needs. Comparing
    // with text() suits captions without a mnemonic, because text() keeps the ampersand that the
    // accessible name drops.
    for (QPushButton *b : {m.BtnReset, m.BtnNext, m.BtnJishu, static_cast<QPushButton *>(j.BtnHantei),
                           static_cast<QPushButton *>(j.BtnNext), static_cast<QPushButton *>(j.BtnReset),
                           static_cast<QPushButton *>(j.BtnClose), static_cast<QPushButton *>(t.Btn1)})
        QCOMPARE(nameOf(b), b->text());
}

// The two bars move at different moments. The drill's bar counts prompts as 次 opens them, so two
// presses give 2 of 30. The self-study bar moves with 判定, so one judged answer gives 1 of 20.
void TstAccessibility::progressBarsExposeValueAndMaximum()
{
    Program p;
    TF_Main &m = p.main();
    m.UD1->setValue(30);
    pupil::reset(m);
    pupil::next(m);
    pupil::next(m);
    QAccessibleValueInterface *drill = ifaceOf(m.PB1)->valueInterface();
    // valueInterface() is null for an object that exposes no value, so this has to come before the
    // calls below.
    QVERIFY(drill);
    QCOMPARE(drill->currentValue().toInt(), 2);
    QCOMPARE(drill->maximumValue().toInt(), 30);
    QVERIFY(!nameOf(m.PB1).isEmpty());

    pupil::selfStudy(m);
    // The category is chosen before リセット so that the new test takes its length from it.
    pupil::chooseCategory(p.jishu(), 2); // 体積: 20 prompts
    pupil::reset(p.jishu());
    pupil::next(p.jishu());
    pupil::answer(p.jishu(), true);
    QAccessibleValueInterface *test = ifaceOf(p.jishu().PB1)->valueInterface();
    QVERIFY(test);
    QCOMPARE(test->currentValue().toInt(), 1);
    QCOMPARE(test->maximumValue().toInt(), 20);
}

void TstAccessibility::boxTrees_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("message box") << "message";
    QTest::newRow("error box") << "error";
    QTest::newRow("letter prompt") << "input";
}

// The boxes the program shows read as they look: the text, the OK button and
// (in the letter prompt) the field, named by its prompt.
void TstAccessibility::boxTrees()
{
    QFETCH(QString, kind);
    // The boxes are made without a parent, so this pointer alone owns them and deletes them at the
    // end of the row.
    std::unique_ptr<QDialog> box;
    if (kind == QLatin1String("message"))
        box = makeMessageBox(QMessageBox::NoIcon, QStringLiteral("10秒間覚えてください"), nullptr);
    else if (kind == QLatin1String("error"))
        box = makeMessageBox(QMessageBox::Critical, QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません."), nullptr);
    else
        box = makeInputBox(QString(), QStringLiteral("生徒番号のアルファベットを半角大文字で入力してください"),
                           QString(), nullptr);
    // show() returns at once, whereas exec() would block the test until somebody closed the box.
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QStringList faults = treeFaults(box.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // Just the letter prompt has a line edit; for the other two boxes findChild() gives null and
    // the check is skipped.
    if (auto *edit = box->findChild<QLineEdit *>())
        QVERIFY(!nameOf(edit).isEmpty());
}

// Each value is one step watched by changesAreReported(). As with Scene, a new value needs both a
// data row and a case.
enum class Change {
    DrillPrompt,
    DrillLength,
    DrillTimeUp,
    DrillReset,
    TestPrompt,
    TestJudgement,
    TestCountdown,
    TestTimeUp,
    TestNextClearsAnswer,
    Registration,
};
Q_DECLARE_METATYPE(Change)

void TstAccessibility::changesAreReported_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("drill: new prompt") << Change::DrillPrompt;
    QTest::newRow("drill: length scrolled") << Change::DrillLength;
    QTest::newRow("drill: time-up") << Change::DrillTimeUp;
    QTest::newRow("drill: reset clears the texts") << Change::DrillReset;
    QTest::newRow("test: new prompt") << Change::TestPrompt;
    QTest::newRow("test: judgement moves the counters") << Change::TestJudgement;
    QTest::newRow("test: countdown tick") << Change::TestCountdown;
    QTest::newRow("test: time-up") << Change::TestTimeUp;
    QTest::newRow("test: next clears the answer and the mark") << Change::TestNextClearsAnswer;
    QTest::newRow("registration: letter scrolled") << Change::Registration;
}

// Each change of a shown text or value is reported as it happens, and the
// report already reads the new text.
void TstAccessibility::changesAreReported()
{
    // Every case follows one pattern: bring the program to the state before the change, empty
    // `updates`, make the change, then list what must have reported it. Emptying too early would
    // let events of the preparation satisfy the checks. Reports from widgets outside the lists are
    // allowed.
    QFETCH(Change, change);
    Program p(change == Change::Registration ? "Z" : "C");
    TF_Main &m = p.main();
    TF_Jishu &j = p.jishu();
    QList<QLabel *> texts; // each must report its new name
    QList<QObject *> values; // each must report a value change
    QList<QObject *> selections; // each must report a new selection
    auto prepareTest = [&] {
        pupil::selfStudy(m);
        pupil::reset(j);
    };
    switch (change) {
    case Change::DrillPrompt:
        pupil::reset(m);
        updates.clear();
        pupil::next(m);
        texts = {m.ST1};
        values = {m.PB1};
        break;
    case Change::DrillLength:
        updates.clear();
        pupil::changeLength(m, 1);
        // One step up from the starting length of 20.
        QCOMPARE(m.ST2->text(), QStringLiteral("21"));
        texts = {m.ST2};
        values = {m.UD1};
        break;
    case Change::DrillTimeUp:
        pupil::reset(m);
        pupil::next(m);
        updates.clear();
        p.fx.clock.advance(10000);
        QCOMPARE(m.ST1->text(), QStringLiteral("TIME UP"));
        texts = {m.ST1, m.ST3};
        break;
    case Change::DrillReset:
        pupil::reset(m);
        pupil::next(m);
        // Time-up first fills ST1 and ST3, so the reset has texts to clear. A label whose text
        // stays the same has no change to report.
        p.fx.clock.advance(10000);
        updates.clear();
        pupil::reset(m);
        QVERIFY(m.ST1->text().isEmpty());
        texts = {m.ST1, m.ST3};
        values = {m.PB1};
        break;
    case Change::TestPrompt:
        prepareTest();
        updates.clear();
        pupil::next(j);
        texts = {j.ST1, j.LblNokoriJikan};
        break;
    case Change::TestJudgement:
        prepareTest();
        pupil::next(j);
        updates.clear();
        pupil::answer(p.jishu(), true);
        // LblMachigai is absent because a right answer leaves the count of wrong ones as it was.
        texts = {j.ST2, j.ST3, j.LblMondaisu, j.LblSeikai, j.LblSeikairitu};
        values = {j.PB1};
        break;
    case Change::TestCountdown:
        prepareTest();
        pupil::next(j);
        updates.clear();
        p.fx.clock.advance(1000);
        // One second off the seven that a new prompt starts with.
        QCOMPARE(j.LblNokoriJikan->text(), QStringLiteral("6"));
        texts = {j.LblNokoriJikan, j.LblGoukeiJikan};
        break;
    case Change::TestTimeUp:
        prepareTest();
        pupil::next(j);
        // Six seconds pass unrecorded, so that the events checked are those of the last second, in
        // which the time runs out.
        p.fx.clock.advance(6000);
        updates.clear();
        p.fx.clock.advance(1000);
        QCOMPARE(j.ST1->text(), QStringLiteral("TIME UP"));
        // LblMachigai belongs here because a prompt that times out counts as wrong.
        texts = {j.ST1, j.ST3, j.LblNokoriJikan, j.LblMachigai};
        break;
    case Change::TestNextClearsAnswer:
        prepareTest();
        pupil::next(j);
        pupil::answer(p.jishu(), true);
        // The list the answer was picked in goes back to "1".
        QVERIFY(j.LB1->itemIndex() != 0 || j.LB2->itemIndex() != 0);
        // Has to be settled before 次 puts both lists back on row 0, after which nothing shows
        // which one held the answer.
        selections = {j.LB1->itemIndex() != 0 ? j.LB1 : j.LB2};
        updates.clear();
        pupil::next(j);
        QVERIFY(j.ST2->text().isEmpty());
        QVERIFY(j.ST3->text().isEmpty());
        QCOMPARE(j.LB1->itemIndex() + j.LB2->itemIndex(), 0);
        texts = {j.ST1, j.ST2, j.ST3};
        break;
    case Change::Registration:
        pupil::selfStudy(m);
        updates.clear();
        pupil::moveLetter(p.toroku(), 1);
        QCOMPARE(p.toroku().ST1->text(), QStringLiteral("B"));
        texts = {p.toroku().ST1};
        values = {p.toroku().SB1};
        break;
    }
    for (QLabel *label : texts) {
        QVERIFY2(reported(label, QAccessible::NameChanged), qPrintable(label->objectName()));
        // An event alone is not enough: its recorded name must be the final text, which fails if
        // the report went out before the label changed.
        QCOMPARE(lastReportedName(label), label->text());
    }
    for (QObject *o : values)
        QVERIFY2(reported(o, QAccessible::ValueChanged), qPrintable(o->objectName()));
    // Qt has two events for a newly selected item, and either one tells a screen reader of the
    // change.
    for (QObject *o : selections)
        QVERIFY2(reported(o, QAccessible::SelectionAdd) || reported(o, QAccessible::Selection),
                 qPrintable(o->objectName()));
}

// The system's announcer: nothing while the handler that announced runs (it may
// still move the focus or open a box), then each announcement in the active
// window, the focus left where it was.
void TstAccessibility::announcementsWaitForTheHandler()
{
    Program p;
    QApplication::setActiveWindow(&p.main());
    pupil::reset(p.main()); // the focus on 次
    QWidget *focus = QApplication::focusWidget();
    QCOMPARE(focus, p.main().BtnNext);
    const std::unique_ptr<Announcer> announcer = makeSystemAnnouncer();
    announcer->announce(QStringLiteral("kg>g"), Announcer::Politeness::Assertive);
    announcer->announce(QStringLiteral("TIME UP 1kg=1000g"), Announcer::Politeness::Assertive);
    QCOMPARE(announcedIn(&p.main()), QStringList());
    QCoreApplication::processEvents();
    QCOMPARE(announcedIn(&p.main()), (QStringList{QStringLiteral("kg>g"), QStringLiteral("TIME UP 1kg=1000g")}));
    QCOMPARE(QApplication::focusWidget(), focus);
    // Nothing is said twice.
    QCoreApplication::processEvents();
    QCOMPARE(announcedIn(&p.main()).size(), 2);
}

// An announcement made as one window hides and the next opens (登録 opening
// the self-study window) is said in the next window once it is active, not in
// the hidden one.
void TstAccessibility::announcementsWaitForTheNextWindow()
{
    Program p;
    QApplication::setActiveWindow(&p.main());
    const std::unique_ptr<Announcer> announcer = makeSystemAnnouncer();
    announcer->announce(QStringLiteral("C"), Announcer::Politeness::Polite);
    p.main().hideForm();
    QCoreApplication::processEvents();
    QCOMPARE(announcedIn(&p.main()), QStringList());
    p.jishu().showForm();
    QCOMPARE(announcedIn(&p.jishu()), QStringList());
    // The window system says the window is active; then the queue hands it on.
    p.jishu().windowHandle()->requestActivate();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(announcedIn(&p.jishu()), QStringList{QStringLiteral("C")});
    QCOMPARE(announcedIn(&p.main()), QStringList());
}

// Creates the QApplication that widgets need. The include after it brings in the meta-object code
// of the class, which is declared in this source file and not in a header.
QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
