// The browser build's window on the program for the page's checks (the
// browser tests drive it as a pupil does, by taps, and read back what the
// windows show, as the desktop tests do with findChild). A canvas carries no
// text a test could read, so these few read-only calls do; they change
// nothing in the program.

#include "logic/bank.h"
#include "platform/form.h"
#include "platform/inputguard.h"
#include "platform/tickrecord.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QPointer>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QScrollBar>

#include <emscripten.h>

#include <string>

namespace {

// The clock whose ticks the probe reports, and the program's services (for
// its working folder), handed over at start.
TickRecordingClock *tickRecord = nullptr;
const Services *probedServices = nullptr;

// What the checks wait for in place of fixed pauses: when each window and box
// was last shown, on the program's clock.
class InputWatch : public QObject
{
public:
    QHash<const QObject *, qint64> shownAt;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            shownAt.insert(watched, tickRecord->msecsSinceMidnight());
        return QObject::eventFilter(watched, e);
    }
};

InputWatch *inputWatch = nullptr;

// Whether a window takes presses already: a window (Form) once it no longer
// ignores the mouse as just shown, a box once the double-click interval since
// it was shown has passed. The probe's filter sees a box's showing after the
// box's own guard does, so it never answers early.
bool takesPresses(const QWidget *window)
{
    if (const auto *form = dynamic_cast<const Form *>(window))
        return !form->ignoresMouseSinceShown();
    const auto shown = inputWatch->shownAt.constFind(window);
    return shown == inputWatch->shownAt.constEnd() || !Moment(*tickRecord, shown.value()).withinDoubleClicks();
}

// A control by its path from a window: "F_Main", "F_Main/ST1",
// "F_Jishu/LB1" (object names, as the code gives them).
QWidget *widgetAt(const std::string &path)
{
    const QStringList parts = QString::fromStdString(path).split(QLatin1Char('/'));
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() != parts.constFirst())
            continue;
        QWidget *w = top;
        for (qsizetype i = 1; w && i < parts.size(); ++i)
            w = w->findChild<QWidget *>(parts.at(i));
        if (w)
            return w;
    }
    return nullptr;
}

std::string json(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    quoted.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return ("\"" + quoted + "\"").toStdString();
}

std::string rectJson(const QRect &r)
{
    return QStringLiteral("{\"x\":%1,\"y\":%2,\"w\":%3,\"h\":%4}")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

QRect globalRect(const QWidget *w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The item "ROW" of a list or "ROW,COLUMN" of a table; invalid for anything else.
QModelIndex cellOf(QWidget *w, const std::string &where)
{
    auto *view = qobject_cast<QAbstractItemView *>(w);
    if (!view || !view->model())
        return {};
    const QStringList parts = QString::fromStdString(where).split(QLatin1Char(','));
    return view->model()->index(parts.value(0).toInt(), parts.value(1).toInt());
}

// What a control shows: a label's or button's text, a field's or choice's text, a list's
// chosen row, a bar's position, a window's caption; with "#ROW,COLUMN", the
// text of a table's cell.
std::string textOf(const std::string &path)
{
    const auto hash = path.find('#');
    QWidget *w = widgetAt(path.substr(0, hash));
    if (!w)
        return "null";
    if (hash != std::string::npos) {
        // A table's cell: "CheckWindow/DayTable#2,1" (row, column).
        const QModelIndex cell = cellOf(w, path.substr(hash + 1));
        return cell.isValid() ? json(cell.data().toString()) : "null";
    }
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return json(edit->text());
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
        return json(spin->text());
    if (auto *choice = qobject_cast<QComboBox *>(w))
        return json(choice->currentText());
    if (auto *label = qobject_cast<QLabel *>(w))
        return json(label->text());
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return json(button->text());
    if (auto *list = qobject_cast<QListWidget *>(w))
        return json(QString::number(list->currentRow()));
    if (auto *bar = qobject_cast<QProgressBar *>(w))
        return json(QString::number(bar->value()));
    if (auto *bar = qobject_cast<QScrollBar *>(w))
        return json(QString::number(bar->value()));
    return json(w->windowTitle());
}

// Where a control is on the page, in CSS pixels, whether it is shown and
// enabled, and whether its window takes presses yet:
// {"x","y","w","h","visible","enabled","ready"}. A list's row: "F_Jishu/LB1#3";
// a table's cell: "CheckWindow/DayTable#2,1".
std::string rectOf(const std::string &path)
{
    const auto hash = path.find('#');
    QWidget *w = widgetAt(path.substr(0, hash));
    if (!w)
        return "null";
    QRect r = globalRect(w);
    if (hash != std::string::npos) {
        auto *view = qobject_cast<QAbstractItemView *>(w);
        const QModelIndex cell = cellOf(w, path.substr(hash + 1));
        if (!view || !cell.isValid())
            return "null";
        const QRect item = view->visualRect(cell);
        r = QRect(view->viewport()->mapToGlobal(item.topLeft()), item.size());
    }
    std::string out = rectJson(r);
    out.pop_back();
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    out += QStringLiteral(",\"visible\":%1,\"enabled\":%2,\"ready\":%3}")
               .arg(flag(w->isVisible()), flag(w->isEnabled()), flag(takesPresses(w->window())))
               .toStdString();
    return out;
}

// The box that is open, if any: {"kind","title","text","rect","ok","ready"}
// with the place of its OK button and whether it takes presses yet, and for the
// input box its field's place and text ("edit", "value"); or null.
std::string openBox()
{
    QWidget *box = QApplication::activeModalWidget();
    if (!box || !box->isVisible())
        return "null";
    QString kind = QStringLiteral("other");
    QString text;
    QAbstractButton *ok = nullptr;
    QLineEdit *edit = nullptr;
    if (auto *message = qobject_cast<QMessageBox *>(box)) {
        kind = message->icon() == QMessageBox::Critical ? QStringLiteral("error") : QStringLiteral("message");
        text = message->text();
        ok = message->button(QMessageBox::Ok);
    } else if (auto *input = qobject_cast<QInputDialog *>(box)) {
        kind = QStringLiteral("input");
        text = input->labelText();
        edit = input->findChild<QLineEdit *>();
    }
    if (!ok) {
        for (auto *button : box->findChildren<QAbstractButton *>())
            if (button->isVisible()) {
                ok = button;
                break;
            }
    }
    return ("{\"kind\":" + json(kind) + ",\"title\":" + json(box->windowTitle()) + ",\"text\":" + json(text)
            + ",\"rect\":" + rectJson(box->frameGeometry()) + ",\"ok\":" + (ok ? rectJson(globalRect(ok)) : "null")
            + ",\"ready\":" + (takesPresses(box) ? "true" : "false")
            + (edit ? ",\"edit\":" + rectJson(globalRect(edit)) + ",\"value\":" + json(edit->text()) : std::string())
            + "}");
}

// The control that has the keyboard's focus, as its path of object names
// from its window ("F_Main/UD1", "F_Jishu/RG1/item0": the names the other
// calls take), or null when no control has it.
std::string focusPath()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return "null";
    QStringList names;
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (!w->objectName().isEmpty())
            names.prepend(w->objectName());
    return json(names.join(QLatin1Char('/')));
}

// The correct multipliers of a prompt in the question bank: "left,right"
// (indexes into the multiplier list), or "" when the category has no such
// prompt.
std::string bankAnswer(int category, const std::string &prompt)
{
    const QString wanted = QString::fromStdString(prompt);
    for (int entry = 1; entry <= bank::entryCount; ++entry)
        if (bank::isNonEmpty(category, entry) && bank::Mondai(category, entry) == wanted)
            return QStringLiteral("%1,%2")
                .arg(bank::SeikaiLB1(category, entry))
                .arg(bank::SeikaiLB2(category, entry))
                .toStdString();
    return {};
}

// The bytes of Data.txt as the program's file system holds them, in hex.
std::string dataFileHex()
{
    QFile file(probedServices->pathOf(QStringLiteral("Data.txt")));
    if (!file.open(QIODevice::ReadOnly))
        return "missing";
    return file.readAll().toHex().toStdString();
}

// The last ticks of the program's timers (the benchmark's measure of how
// precisely a time limit ends in the browser).
std::string ticksJson()
{
    std::string out = "[";
    if (tickRecord) {
        for (const TickRecord &t : tickRecord->ticks()) {
            if (out.size() > 1)
                out += ",";
            out += QStringLiteral("{\"period\":%1,\"index\":%2,\"late\":%3,\"at\":%4}")
                       .arg(t.period)
                       .arg(t.index)
                       .arg(t.latenessMs, 0, 'f', 3)
                       .arg(t.atMs, 0, 'f', 3)
                       .toStdString();
        }
    }
    return out + "]";
}

} // namespace

// Called once at start, the application made and before the first window:
// the timers' ticks are written down as they come, for the page's benchmark
// of how precisely a time limit ends (the last few only), by a clock put in
// front of the services' own. It also keeps this file in the program
// (nothing else refers to it).
void linkWebProbe(Services &services)
{
    static TickRecordingClock ticks(*services.clock, 64);
    services.clock = &ticks;
    tickRecord = &ticks;
    probedServices = &services;
    inputWatch = new InputWatch;
    qApp->installEventFilter(inputWatch);
}

// The calls are plain exported functions that pass text through one buffer
// each way (web/probe.js wraps them), not embind functions: embind takes a
// call made while the program waits in a box for the start of an
// asynchronous step and hands its answer back only after the box is closed.
namespace {

char probeRequest[4096];
std::string probeAnswer;

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE char *norumitoProbeRequest()
{
    return probeRequest;
}

// The request: the call's name and its arguments, one to a line.
extern "C" EMSCRIPTEN_KEEPALIVE const char *norumitoProbe()
{
    const QStringList parts = QString::fromUtf8(probeRequest).split(QLatin1Char('\n'));
    const QString call = parts.value(0);
    const std::string first = parts.value(1).toStdString();
    if (call == QLatin1String("text"))
        probeAnswer = textOf(first);
    else if (call == QLatin1String("rect"))
        probeAnswer = rectOf(first);
    else if (call == QLatin1String("box"))
        probeAnswer = openBox();
    else if (call == QLatin1String("bank"))
        probeAnswer = bankAnswer(parts.value(1).toInt(), parts.value(2).toStdString());
    else if (call == QLatin1String("data"))
        probeAnswer = dataFileHex();
    else if (call == QLatin1String("ticks"))
        probeAnswer = ticksJson();
    else if (call == QLatin1String("focus"))
        probeAnswer = focusPath();
    else
        probeAnswer = "null";
    return probeAnswer.c_str();
}
