#include "logic/checknumber.h"
#include "checktable.h"
#include "checkwindow.h"
#include "daysheet.h"
#include "platform/controls.h"
#include "support/fakes.h"
#include "support/ink.h"
#include "support/messagecases.h"
#include "support/pdf.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The save and print dialogs as a test scripts them.
class ScriptedSheetOutput : public SheetOutput
{
public:
    QString askPdfFileName(QWidget *, const QString &suggestedName) override
    {
        suggested << suggestedName;
        return fileName;
    }
    bool print(QWidget *, const QDate &date) override
    {
        printed << date;
        return printAccepted;
    }

    bool downloadsPdf() const override { return downloads; }
    bool downloadPdf(const QByteArray &pdf, const QString &name) override
    {
        downloaded << qMakePair(name, pdf);
        return downloadAccepted;
    }

    QString fileName; // the answer of the save dialog; empty = cancel
    bool printAccepted = true; // OK or Cancel in the print dialog
    QStringList suggested;
    QList<QDate> printed;
    // The browser's way: the PDF handed over as a download.
    bool downloads = false;
    bool downloadAccepted = true;
    QList<QPair<QString, QByteArray>> downloaded;
};

// One check window over the virtual clock, shown and active.
struct Fixture
{
    Fixture()
    {
        window = std::make_unique<CheckWindow>([this] { return services.clock.today(); }, output);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Every test reads focus and keys from the active window: one that
        // never became active would be checked in a state it is not in.
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the check window did not become active");
    }

    template <typename T>
    T *child(const char *name) const
    {
        T *w = window->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QDateEdit *dateEdit() const { return child<QDateEdit>("DateEdit"); }
    QTableView *table() const { return child<QTableView>("DayTable"); }
    QComboBox *student() const { return child<QComboBox>("CmbStudent"); }
    QComboBox *category() const { return child<QComboBox>("CmbCategory"); }
    QLineEdit *message() const { return child<QLineEdit>("EdtMessage"); }
    QString result() const { return child<QLabel>("LblResult")->text(); }
    QString detail() const { return child<QLabel>("LblDetail")->text(); }
    QString status() const { return child<QLabel>("LblStatus")->text(); }
    QString shownCell(int row, int column) const { return table()->model()->index(row, column).data().toString(); }

    // Picks a pupil the way a teacher does: focus the list and type the letter.
    void chooseStudent(QChar letter)
    {
        student()->setFocus();
        QTest::keyClick(student(), letter.toLatin1());
    }
    void chooseCategory(int index)
    {
        category()->setFocus();
        QTest::keyClick(category(), Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(category(), Qt::Key_Down);
    }
    // Empties the message field and types `text`; text beyond plain ASCII comes
    // through the input method, as the Japanese input method sends it.
    void typeMessage(const QString &text)
    {
        QLineEdit *edit = message();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(edit, text);
        } else {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(edit, &event);
        }
    }

    TestServices services;
    ScriptedSheetOutput output;
    std::unique_ptr<CheckWindow> window;
};

QString categoryOf(int index)
{
    return QStringList{QStringLiteral("重さ長さ"), QStringLiteral("面積"), QStringLiteral("体積"),
                       QStringLiteral("水の重さ")}
        .at(index);
}

// The application's style and fonts as a test changes them (to draw as another
// system does), put back when it ends.
class AppLookRestorer
{
public:
    AppLookRestorer() : m_style(QApplication::style()->name()), m_font(QApplication::font()) {}
    ~AppLookRestorer()
    {
        QApplication::setStyle(m_style);
        QApplication::setFont(m_font);
        QApplication::setFont(m_font, "QAbstractItemView");
    }

private:
    QString m_style;
    QFont m_font;
};

} // namespace

class TstCheckWindow : public QObject
{
    Q_OBJECT
private slots:
    void tableEqualsCheckNumber_data();
    void tableEqualsCheckNumber();
    void typedMessagesAsTheCheckSays();
    void letterAndCategoryRecheck();
    void clickingACellChoosesIt();
    void dateChangeUpdatesEveryCell_data();
    void dateChangeUpdatesEveryCell();
    void typedAsTheCommandLineReadsIt_data();
    void typedAsTheCommandLineReadsIt();
    void tabReachesEveryControl();
    void accessKeys_data();
    void accessKeys();
    void accessibleNames_data();
    void accessibleNames();
    void resultReadsItsVerdict();
    void fitsAnySize();
    void dateBoxHoldsAnyDate_data();
    void dateBoxHoldsAnyDate();
    void tableInTheWindowsFamily();
    void largerTextWhateverTheFontsUnit_data();
    void largerTextWhateverTheFontsUnit();
    void savePdf_data();
    void savePdf();
    void savePdfFailureKeepsSheet();
    void sheetWriter_data();
    void sheetWriter();
    void saveDialog_data();
    void saveDialog();
    void print_data();
    void print();
    void downloadedPdf_data();
    void downloadedPdf();
    void digitPad_data();
    void digitPad();
    void digitPadKeepsKeyboardUse();
    void sheetOnAPrinter();
};

void TstCheckWindow::tableEqualsCheckNumber_data()
{
    QTest::addColumn<QDate>("date");
    QTest::newRow("2026-12-15") << QDate(2026, 12, 15);
    QTest::newRow("2024-05-07, short messages on the 7th") << QDate(2024, 5, 7);
    QTest::newRow("2025-01-31, last day of a month") << QDate(2025, 1, 31);
}

// The plain table and the window's model show exactly what the check-number
// function gives, cell by cell, under the right heads.
void TstCheckWindow::tableEqualsCheckNumber()
{
    QFETCH(QDate, date);
    const DayTable plain = dayTable(date);
    DayTableModel model;
    model.setDate(date);
    QCOMPARE(model.rowCount(), 25);
    QCOMPARE(model.columnCount(), 4);
    for (int student = 1; student <= 25; ++student) {
        QCOMPARE(model.headerData(student - 1, Qt::Vertical).toString(),
                 QStringLiteral("%1（%2）").arg(QChar(u'A' + student - 1)).arg(student));
        for (int category = 0; category < 4; ++category) {
            const QString expected = completionMessage(date.day(), student, category);
            QCOMPARE(plain.message(student, category), expected);
            QCOMPARE(model.index(student - 1, category).data().toString(), expected);
        }
    }
    for (int category = 0; category < 4; ++category)
        QCOMPARE(model.headerData(category, Qt::Horizontal).toString(), categoryOf(category));
}

// The window is wired to the check: in one window, every case of the shared
// table (support/messagecases.h) chosen and typed from the keyboard shows the
// verdict and the sentence the check gives. The check itself is tested as a
// table in tst_checknumber, and norumito-check against the same cases.
void TstCheckWindow::typedMessagesAsTheCheckSays()
{
    Fixture f;
    QCOMPARE(f.window->date(), messagecases::day);
    for (const messagecases::Case &c : messagecases::cases()) {
        f.student()->setFocus();
        QTest::keyClick(f.student(), Qt::Key_Home);
        for (char letter = 'A'; letter < c.letter; ++letter)
            QTest::keyClick(f.student(), Qt::Key_Down);
        QCOMPARE(f.student()->currentIndex(), c.letter - 'A');
        f.chooseCategory(c.category);
        f.typeMessage(c.typed);
        QCOMPARE(f.message()->text(), c.typed);
        QVERIFY2(f.result() == messagecases::verdictWordOf(c.verdict), c.name);
        QVERIFY2(f.detail().contains(c.detail), qPrintable(QStringLiteral("%1: %2").arg(c.name, f.detail())));
        if (c.verdict == MessageCheck::Mismatch)
            QVERIFY2(f.detail().contains(c.expected), c.name);
        QVERIFY2(f.detail().contains(messagecases::withoutLetterSentence) == c.withoutLetter, c.name);
    }
}

// With a message typed, every change of the letter or the category checks it again.
void TstCheckWindow::letterAndCategoryRecheck()
{
    Fixture f;
    f.chooseStudent(QLatin1Char('C'));
    f.chooseCategory(1);
    f.typeMessage(QStringLiteral("0713"));
    QCOMPARE(f.result(), QStringLiteral("一致"));

    QTest::keyClick(f.student(), Qt::Key_Down); // D
    QCOMPARE(f.student()->currentText(), QStringLiteral("D（4）"));
    QCOMPARE(f.result(), QStringLiteral("不一致"));
    QVERIFY2(f.detail().contains(QStringLiteral("正しくは 0750 です")), qPrintable(f.detail()));

    QTest::keyClick(f.student(), Qt::Key_Up); // back to C
    QCOMPARE(f.result(), QStringLiteral("一致"));

    f.chooseCategory(2);
    QCOMPARE(f.result(), QStringLiteral("不一致"));
    QVERIFY2(f.detail().contains(QStringLiteral("正しくは 0738 です")), qPrintable(f.detail()));

    // The table marks the cell being checked.
    QCOMPARE(f.table()->currentIndex(), f.table()->model()->index(2, 2));
}

// Clicking a cell of the table checks the typed message against that cell.
void TstCheckWindow::clickingACellChoosesIt()
{
    Fixture f;
    f.typeMessage(QStringLiteral("0713"));
    QCOMPARE(f.result(), QStringLiteral("不一致")); // A, 重さ長さ
    QTableView *view = f.table();
    const QModelIndex c1 = view->model()->index(2, 1);
    view->scrollTo(c1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(c1).center());
    QCOMPARE(f.student()->currentText(), QStringLiteral("C（3）"));
    QCOMPARE(f.category()->currentText(), QStringLiteral("面積"));
    QCOMPARE(f.result(), QStringLiteral("一致"));
    QCOMPARE(view->currentIndex(), c1);

    // Moving in the table with the arrows follows as well.
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(f.category()->currentText(), QStringLiteral("体積"));
    QCOMPARE(f.student()->currentText(), QStringLiteral("C（3）"));
    QCOMPARE(f.result(), QStringLiteral("不一致"));
}

void TstCheckWindow::dateChangeUpdatesEveryCell_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("day up with the arrow key") << QStringLiteral("arrow") << QDate(2024, 5, 8);
    QTest::newRow("next day in the calendar pop-up") << QStringLiteral("calendar") << QDate(2024, 5, 8);
    QTest::newRow("a date typed") << QStringLiteral("typed") << QDate(2026, 12, 15);
}

void TstCheckWindow::dateChangeUpdatesEveryCell()
{
    QFETCH(QString, how);
    QFETCH(QDate, expected);

    Fixture f;
    QCOMPARE(f.dateEdit()->date(), QDate(2024, 5, 7));
    f.chooseStudent(QLatin1Char('C'));
    f.chooseCategory(1);
    f.typeMessage(QStringLiteral("0713"));
    QCOMPARE(f.result(), QStringLiteral("一致"));

    // The view repaints what its model reports as changed.
    QSignalSpy changed(f.table()->model(), &QAbstractItemModel::dataChanged);
    QDateEdit *edit = f.dateEdit();
    edit->setFocus();
    if (how == QLatin1String("arrow")) {
        // yyyy/MM/dd: the day is the last section.
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Up);
    } else if (how == QLatin1String("calendar")) {
        QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
        QCalendarWidget *calendar = edit->calendarWidget();
        QVERIFY(calendar->isVisible());
        QWidget *days = QApplication::focusWidget();
        QVERIFY(days && calendar->isAncestorOf(days));
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        QVERIFY(!calendar->isVisible());
    } else {
        // Tab into the field selects the year; each part typed in full moves on.
        edit->clearFocus();
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("20261215"));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QCOMPARE(f.window->date(), expected);
    QVERIFY(!changed.isEmpty());
    const QModelIndex topLeft = changed.last().at(0).value<QModelIndex>();
    const QModelIndex bottomRight = changed.last().at(1).value<QModelIndex>();
    QCOMPARE(QPoint(topLeft.row(), topLeft.column()), QPoint(0, 0));
    QCOMPARE(QPoint(bottomRight.row(), bottomRight.column()), QPoint(24, 3));

    for (int student = 1; student <= 25; ++student)
        for (int category = 0; category < 4; ++category)
            QCOMPARE(f.shownCell(student - 1, category), completionMessage(expected.day(), student, category));
    QVERIFY(f.child<QLabel>("LblDate")->text().contains(japaneseDate(expected)));
    // The typed message is checked against the new day.
    QCOMPARE(f.result(), QStringLiteral("不一致"));
    QVERIFY(f.detail().contains(completionMessage(expected.day(), 3, 1)));

    // 今日 goes back to the clock's day.
    QTest::mouseClick(f.child<QPushButton>("BtnToday"), Qt::LeftButton);
    QCOMPARE(f.window->date(), QDate(2024, 5, 7));
    QCOMPARE(f.shownCell(24, 3), completionMessage(7, 25, 3));
    QCOMPARE(f.result(), QStringLiteral("一致"));
}

void TstCheckWindow::typedAsTheCommandLineReadsIt_data()
{
    QTest::addColumn<QString>("control");
    // How it reaches the window: "keys", one key a character; "commit", committed at once by the
    // input method; "commits", a commit a character, as the browser hands over every key typed.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // the item, or the date as 2026-12-15, then chosen

    auto row = [](const char *name, const char *control, const char *how, const QString &typed, const QString &chosen) {
        QTest::newRow(name) << QString::fromLatin1(control) << QString::fromLatin1(how) << typed << chosen;
    };
    row("student: full-width letter", "CmbStudent", "keys", QStringLiteral("Ｃ"), QStringLiteral("C（3）"));
    row("student: full-width lower case", "CmbStudent", "keys", QStringLiteral("ｙ"), QStringLiteral("Y（25）"));
    row("student: plain lower case", "CmbStudent", "keys", QStringLiteral("c"), QStringLiteral("C（3）"));
    row("student: full-width Z is no student", "CmbStudent", "keys", QStringLiteral("Ｚ"), QStringLiteral("A（1）"));
    row("category: full-width number", "CmbCategory", "keys", QStringLiteral("１"), QStringLiteral("面積"));
    row("category: 01", "CmbCategory", "keys", QStringLiteral("01"), QStringLiteral("面積"));
    row("category: full-width 01", "CmbCategory", "keys", QStringLiteral("０１"), QStringLiteral("面積"));
    row("category: 3", "CmbCategory", "keys", QStringLiteral("3"), QStringLiteral("水の重さ"));
    row("category: full-width 4 is no category", "CmbCategory", "keys", QStringLiteral("４"),
        QStringLiteral("重さ長さ"));
    row("date: full-width digits, key by key", "DateEdit", "keys", QStringLiteral("２０２６１２１５"),
        QStringLiteral("2026-12-15"));
    row("date: full-width, from the input method", "DateEdit", "commit", QStringLiteral("２０２６／１２／１５"),
        QStringLiteral("2026-12-15"));
    row("date: full-width, ideographic spaces around", "DateEdit", "commit", QStringLiteral("　２０２６／１２／１５　"),
        QStringLiteral("2026-12-15"));
    row("date: spaces around", "DateEdit", "commit", QStringLiteral(" 2026/12/15 "), QStringLiteral("2026-12-15"));
    row("date: digits, a commit each", "DateEdit", "commits", QStringLiteral("20261215"), QStringLiteral("2026-12-15"));
    row("date: full-width digits, a commit each", "DateEdit", "commits", QStringLiteral("２０２６１２１５"),
        QStringLiteral("2026-12-15"));
}

// What the teacher types into the window is read by the rule norumito-check
// reads its arguments with (the same rows are in tst_checknumber): the
// Japanese input method's full-width letters and digits, spaces around, a
// category by its number. The check then follows the choice.
void TstCheckWindow::typedAsTheCommandLineReadsIt()
{
    QFETCH(QString, control);
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    Fixture f;
    auto *w = f.child<QWidget>(qPrintable(control));
    w->clearFocus();
    // Tab into the date field selects its year, where typing starts.
    w->setFocus(Qt::TabFocusReason);
    if (how == QLatin1String("commit")) {
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QInputMethodEvent event;
        event.setCommitString(typed);
        QApplication::sendEvent(w, &event);
    } else if (how == QLatin1String("commits")) {
        for (const QChar c : typed) {
            QInputMethodEvent event;
            event.setCommitString(QString(c));
            QApplication::sendEvent(w, &event);
        }
    } else {
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
    QTest::keyClick(w, Qt::Key_Return);

    if (control == QLatin1String("DateEdit")) {
        QCOMPARE(f.window->date().toString(Qt::ISODate), chosen);
        QCOMPARE(f.shownCell(2, 1), completionMessage(f.window->date().day(), 3, 1));
        return;
    }
    auto *box = qobject_cast<QComboBox *>(w);
    QCOMPARE(box->currentText(), chosen);
    // The check follows the choice: the table marks the cell being checked.
    QCOMPARE(f.table()->currentIndex(),
             f.table()->model()->index(f.student()->currentIndex(), f.category()->currentIndex()));
}

namespace {

const QStringList tabOrder{
    QStringLiteral("DateEdit"),   QStringLiteral("BtnToday"),    QStringLiteral("DayTable"),
    QStringLiteral("CmbStudent"), QStringLiteral("CmbCategory"), QStringLiteral("EdtMessage"),
    QStringLiteral("BtnPrint"),   QStringLiteral("BtnPdf"),      QStringLiteral("BtnClose"),
};

// The named control that holds the focus (the focus may sit in a part of it).
QString focusedControl()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (tabOrder.contains(w->objectName()))
            return w->objectName();
    return QStringLiteral("(none)");
}

} // namespace

// Tab goes round every control once, in reading order; Shift+Tab goes back.
void TstCheckWindow::tabReachesEveryControl()
{
    Fixture f;
    QCOMPARE(focusedControl(), QStringLiteral("EdtMessage"));
    const int start = tabOrder.indexOf(QStringLiteral("EdtMessage"));
    for (int i = 1; i <= tabOrder.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedControl(), tabOrder.at((start + i) % tabOrder.size()));
    }
    for (int i = 1; i <= tabOrder.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusedControl(), tabOrder.at((start - i + tabOrder.size()) % tabOrder.size()));
    }
}

void TstCheckWindow::accessKeys_data()
{
    QTest::addColumn<char>("key");
    QTest::addColumn<QString>("control");
    QTest::newRow("Alt+D date") << 'D' << QStringLiteral("DateEdit");
    QTest::newRow("Alt+L table") << 'L' << QStringLiteral("DayTable");
    QTest::newRow("Alt+S student") << 'S' << QStringLiteral("CmbStudent");
    QTest::newRow("Alt+K category") << 'K' << QStringLiteral("CmbCategory");
    QTest::newRow("Alt+M message") << 'M' << QStringLiteral("EdtMessage");
    QTest::newRow("Alt+T today") << 'T' << QStringLiteral("BtnToday");
    QTest::newRow("Alt+P print") << 'P' << QStringLiteral("BtnPrint");
    QTest::newRow("Alt+F PDF") << 'F' << QStringLiteral("BtnPdf");
    QTest::newRow("Alt+C close") << 'C' << QStringLiteral("BtnClose");
}

// Every control has its access key: a field takes the focus, a button is
// pressed (it clicks when Qt lets it go, as for any button's access key).
void TstCheckWindow::accessKeys()
{
    QFETCH(char, key);
    QFETCH(QString, control);
    Fixture f;
    f.window
        ->findChild<QWidget *>(control == QLatin1String("BtnClose") ? QStringLiteral("DateEdit")
                                                                    : QStringLiteral("BtnClose"))
        ->setFocus();
    QTest::keyClick(f.window.get(), key, Qt::AltModifier);
    if (auto *button = f.window->findChild<QPushButton *>(control))
        QVERIFY2(button->isDown(), qPrintable(control));
    else
        QCOMPARE(focusedControl(), control);
}

void TstCheckWindow::accessibleNames_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name"); // null: any name but an empty one
    QTest::addColumn<QString>("value"); // null: not read

    for (const QString &control : tabOrder)
        QTest::newRow(qPrintable(control)) << control << QString() << QString();
    // The two lists are read by their labels, with the choice as the value,
    // not by the choice alone.
    QTest::newRow("student list by its label")
        << QStringLiteral("CmbStudent") << QStringLiteral("生徒") << QStringLiteral("A（1）");
    QTest::newRow("category list by its label")
        << QStringLiteral("CmbCategory") << QStringLiteral("分野") << QStringLiteral("重さ長さ");
}

// Every control tells a screen reader what it is.
void TstCheckWindow::accessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, value);
    Fixture f;
    QWidget *w = f.window->findChild<QWidget *>(control);
    QVERIFY2(w, qPrintable(control));
    QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(w);
    QVERIFY(ai);
    if (name.isNull())
        QVERIFY2(!ai->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(control));
    else
        QCOMPARE(ai->text(QAccessible::Name), name);
    if (value.isNull())
        return;
    QCOMPARE(ai->role(), QAccessible::ComboBox);
    QCOMPARE(ai->text(QAccessible::Value), value);
    // Another choice changes the value and keeps the name.
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Down);
    auto *box = qobject_cast<QComboBox *>(w);
    QCOMPARE(ai->text(QAccessible::Value), box->itemText(1));
    QCOMPARE(ai->text(QAccessible::Name), name);
    // The popup list is still there for a screen reader to enter.
    QCOMPARE(ai->childCount(), 1);
    QCOMPARE(ai->child(0)->object(), box->view());
    QVERIFY(ai->actionInterface()
            && ai->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    // The label still names the list for a screen reader that follows it.
    const auto labels = ai->relations(QAccessible::Label);
    QVERIFY(!labels.isEmpty());
    QVERIFY2(labels.constFirst().first->text(QAccessible::Name).startsWith(name),
             qPrintable(labels.constFirst().first->text(QAccessible::Name)));
}

// The result reads out what it says.
void TstCheckWindow::resultReadsItsVerdict()
{
    Fixture f;
    f.typeMessage(QStringLiteral("9999"));
    QAccessibleInterface *result = QAccessible::queryAccessibleInterface(f.child<QLabel>("LblResult"));
    QVERIFY(result->text(QAccessible::Name).contains(QStringLiteral("不一致")));
}

// A normal resizable window: small enough for a 1280x800 screen magnified
// twice, and at any size the table spans its width and nothing is cut off.
void TstCheckWindow::fitsAnySize()
{
    Fixture f;
    const QSize smallest = f.window->minimumSizeHint();
    QVERIFY2(smallest.width() <= 640 && smallest.height() <= 400,
             qPrintable(QStringLiteral("%1 x %2").arg(smallest.width()).arg(smallest.height())));
    QVERIFY(f.window->maximumSize().width() > 2000 && f.window->maximumSize().height() > 2000);

    for (const QSize size : {smallest, QSize(900, 700), QSize(1600, 1200)}) {
        f.window->resize(size);
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents();
        f.window->layout()->activate();
        QTableView *view = f.table();
        const QHeaderView *header = view->horizontalHeader();
        QCOMPARE(header->length(), view->viewport()->width());
        for (const QString &name : tabOrder) {
            QWidget *w = f.window->findChild<QWidget *>(name);
            const QRect inWindow(w->mapTo(f.window.get(), QPoint(0, 0)), w->size());
            QVERIFY2(f.window->rect().contains(inWindow),
                     qPrintable(QStringLiteral("%1 at %2x%3").arg(name).arg(size.width()).arg(size.height())));
            QVERIFY2(w->width() > 0 && w->height() > 0, qPrintable(name));
        }
    }
}

void TstCheckWindow::dateBoxHoldsAnyDate_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<qreal>("fontScale"); // of the system's font
    for (const char *style : {"Fusion", "Windows"}) {
        QTest::addRow("%s, the system's font", style) << QString::fromLatin1(style) << 1.0;
        QTest::addRow("%s, a font half as large again", style) << QString::fromLatin1(style) << 1.5;
    }
}

// The date box shows the whole date, whichever: its text is drawn as wide as
// the font draws it, clear of the box's edges, for the dates with the widest
// digits of any font as well as the one a teacher saw cut ("2026/12/1").
void TstCheckWindow::dateBoxHoldsAnyDate()
{
    QFETCH(QString, style);
    QFETCH(qreal, fontScale);
    AppLookRestorer restore;
    QApplication::setStyle(style);
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * fontScale);
    QApplication::setFont(font);
    Fixture f;
    auto *text = f.dateEdit()->findChild<QLineEdit *>();
    QVERIFY(text);
    for (const QDate date : {QDate(2026, 12, 17), QDate(2026, 12, 28), QDate(2000, 8, 8), QDate(1999, 9, 9),
                             QDate(2044, 4, 4), QDate(2066, 6, 6), QDate(9999, 12, 31)}) {
        f.window->setDate(date);
        const QString shown = date.toString(QStringLiteral("yyyy/MM/dd"));
        QCOMPARE(text->text(), shown);
        const QImage image = text->grab().toImage();
        const QRect drawn = ink::inkIn(image, image.rect());
        // In the screen's pixels, a magnified screen's too: a pixel either way
        // where the text falls between them.
        const qreal ratio = image.devicePixelRatio();
        const QRect whole = ink::naturalInk(shown, text->font(), ratio);
        QVERIFY2(drawn.left() > 0 && drawn.right() < image.width() - 1
                     && qAbs(drawn.width() - whole.width()) <= qCeil(ratio),
                 qPrintable(QStringLiteral("%1: ink %2..%3 (%4 wide, the font's %5) in a field %6 wide")
                                .arg(shown)
                                .arg(drawn.left())
                                .arg(drawn.right())
                                .arg(drawn.width())
                                .arg(whole.width())
                                .arg(image.width())));
    }
}

// Windows gives item views a font of their own (that of the icon titles),
// which Wine draws in a serif. The table, its row and column heads and the
// drop-down lists are drawn in the window's family, the program's Gothic, on
// every system, whatever font the system gives item views.
void TstCheckWindow::tableInTheWindowsFamily()
{
    AppLookRestorer restore;
    QApplication::setFont(QFont(drawnFamily(fontname::timesNewRoman)), "QAbstractItemView");
    Fixture f;
    const QString gothic = drawnFamily(fontname::msPGothic);
    QCOMPARE(QFontInfo(f.window->font()).family(), gothic);
    QTableView *table = f.table();
    const QList<QWidget *> inFamily = {
        table,        table->verticalHeader(),     table->horizontalHeader(), f.student()->view(), f.category()->view(),
        f.dateEdit(), f.child<QLabel>("LblResult")};
    for (QWidget *w : inFamily)
        QVERIFY2(
            QFontInfo(w->font()).family() == gothic,
            qPrintable(QStringLiteral("%1 in %2").arg(w->metaObject()->className(), QFontInfo(w->font()).family())));
    // The table's text is still the larger one.
    QVERIFY(QFontInfo(table->font()).pixelSize() > QFontInfo(f.window->font()).pixelSize());
}

// The table's text and the verdict are larger than the window's whether the
// system's font is given in points (the desktop's) or in pixels (the
// browser's, whose size in points is unknown).
void TstCheckWindow::largerTextWhateverTheFontsUnit_data()
{
    QTest::addColumn<bool>("inPixels");
    QTest::newRow("points") << false;
    QTest::newRow("pixels") << true;
}

void TstCheckWindow::largerTextWhateverTheFontsUnit()
{
    QFETCH(bool, inPixels);
    AppLookRestorer restore;
    QFont system = QApplication::font();
    if (inPixels)
        system.setPixelSize(20);
    else
        system.setPointSize(15);
    QApplication::setFont(system);
    Fixture f;
    const qreal window = QFontInfo(f.window->font()).pixelSize();
    const auto times = [window](QWidget *w) { return QFontInfo(w->font()).pixelSize() / window; };
    const qreal table = times(f.table());
    const qreal verdict = times(f.child<QLabel>("LblResult"));
    QVERIFY2(table >= 1.15 && table <= 1.25, qPrintable(QString::number(table)));
    QVERIFY2(verdict >= 1.55 && verdict <= 1.65, qPrintable(QString::number(verdict)));
}

void TstCheckWindow::savePdf_data()
{
    QTest::addColumn<QString>("answer"); // relative to a temporary folder; "" = cancel
    QTest::addColumn<QString>("file"); // the file then written; "" = none
    QTest::addColumn<QString>("status");
    QTest::newRow("saved") << QStringLiteral("sheet.pdf") << QStringLiteral("sheet.pdf")
                           << QStringLiteral("PDFを保存しました");
    // The dialog adds the extension before it asks; the window adds nothing to what it confirmed.
    QTest::newRow("name confirmed without .pdf")
        << QStringLiteral("sheet") << QStringLiteral("sheet") << QStringLiteral("PDFを保存しました");
    QTest::newRow("cancelled") << QString() << QString() << QString();
    QTest::newRow("folder missing") << QStringLiteral("missing/sheet.pdf") << QString()
                                    << QStringLiteral("PDFを保存できませんでした");
}

void TstCheckWindow::savePdf()
{
    QFETCH(QString, answer);
    QFETCH(QString, file);
    QFETCH(QString, status);

    QTemporaryDir dir;
    Fixture f;
    f.window->setDate(QDate(2026, 12, 15));
    f.output.fileName = answer.isEmpty() ? QString() : dir.filePath(answer);
    QTest::mouseClick(f.child<QPushButton>("BtnPdf"), Qt::LeftButton);

    QCOMPARE(f.output.suggested, QStringList{QStringLiteral("確認表_2026-12-15.pdf")});
    QVERIFY2(f.status().startsWith(status), qPrintable(f.status()));
    if (file.isEmpty()) {
        QVERIFY(QDir(dir.path()).isEmpty());
        return;
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{file});
    const QString faults = daySheetFaults(dir.filePath(file), QDate(2026, 12, 15));
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    QVERIFY(f.status().contains(file));
}

// PDF保存… where the disk is full: the window says so and the earlier sheet stays.
void TstCheckWindow::savePdfFailureKeepsSheet()
{
    QTemporaryDir dir;
    QString skip;
    const QString file = makeSheetTarget(dir.path(), QStringLiteral("sheet"), &skip);
    QVERIFY2(!file.isEmpty(), qPrintable(skip));
    const QStringList before = folderSnapshot(dir.path());
    Fixture f;
    f.output.fileName = file;
    {
        const FileSizeLimit diskFull(4096);
        QTest::mouseClick(f.child<QPushButton>("BtnPdf"), Qt::LeftButton);
    }
    QVERIFY2(f.status().startsWith(QStringLiteral("PDFを保存できませんでした")), qPrintable(f.status()));
    QVERIFY2(f.status().contains(QStringLiteral("File too large")), qPrintable(f.status()));
    QCOMPARE(folderSnapshot(dir.path()), before);
}

void TstCheckWindow::sheetWriter_data()
{
    QTest::addColumn<QString>("target"); // a kind that makeSheetTarget() makes
    QTest::addColumn<QString>("sheetAt"); // the file that then holds the sheet; "" = none to read
    QTest::newRow("new file") << "new"
                              << "sheet.pdf";
    QTest::newRow("earlier sheet replaced") << "sheet"
                                            << "sheet.pdf";
    QTest::newRow("link kept, the file it points to replaced") << "sheet link"
                                                               << "old.pdf";
    QTest::newRow("device node taking every write") << "null device"
                                                    << "";
}

// A sheet that is written replaces only the file's contents: a link stays a
// link, a device stays a device, and nothing else appears in the folder.
void TstCheckWindow::sheetWriter()
{
    QFETCH(QString, target);
    QFETCH(QString, sheetAt);
    QTemporaryDir dir;
    QString skip;
    const QString file = makeSheetTarget(dir.path(), target, &skip);
    if (file.isEmpty())
        QSKIP(qPrintable(skip));
    const QStringList before = folderSnapshot(dir.path());

    QString error;
    QVERIFY2(writeDaySheetPdf(file, QDate(2026, 12, 15), &error), qPrintable(error));

    const QStringList after = folderSnapshot(dir.path());
    QStringList names;
    for (const QString &line : after)
        names << line.section(QLatin1Char(' '), 0, 0);
    QStringList expectedNames;
    for (const QString &line : before)
        expectedNames << line.section(QLatin1Char(' '), 0, 0);
    if (!expectedNames.contains(sheetAt) && !sheetAt.isEmpty())
        expectedNames << sheetAt;
    expectedNames.sort();
    QCOMPARE(names, expectedNames);
    // Links and devices are the very same as before.
    for (const QString &line : before) {
        if (!line.contains(QStringLiteral(" file of ")))
            QVERIFY2(after.contains(line), qPrintable(line));
    }
    if (!sheetAt.isEmpty()) {
        const QString faults = daySheetFaults(dir.filePath(sheetAt), QDate(2026, 12, 15));
        QVERIFY2(faults.isEmpty(), qPrintable(faults));
    }
}

void TstCheckWindow::saveDialog_data()
{
    QTest::addColumn<QStringList>("existing"); // files in the folder before, each an earlier sheet
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // the answer to "replace it?": QMessageBox::Yes or No
    QTest::addColumn<QString>("asked"); // the name the question is about; "" = no question
    QTest::addColumn<QString>("written"); // "" = nothing written

    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("new name without .pdf") << QStringList{} << "sheet" << yes << ""
                                           << "sheet.pdf";
    QTest::newRow("existing name with .pdf, replaced") << QStringList{"sheet.pdf"} << "sheet.pdf" << yes << "sheet.pdf"
                                                       << "sheet.pdf";
    QTest::newRow("name whose .pdf exists, replaced") << QStringList{"sheet.pdf"} << "sheet" << yes << "sheet.pdf"
                                                      << "sheet.pdf";
    QTest::newRow("name whose .pdf exists, kept") << QStringList{"sheet.pdf"} << "sheet" << no << "sheet.pdf"
                                                  << "";
    QTest::newRow("existing name without extension, .pdf new") << QStringList{"sheet"} << "sheet" << yes << ""
                                                               << "sheet.pdf";
}

// The save dialog the program really shows: the name it asks about is the
// name then written, and No leaves the earlier file as it was.
void TstCheckWindow::saveDialog()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, asked);
    QFETCH(QString, written);

    // Qt's file dialog keeps its last folder in the settings: not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    for (const QString &name : existing) {
        QFile old(dir.filePath(name));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an earlier sheet") > 0);
    }
    const QStringList before = folderSnapshot(dir.path());

    SystemSheetOutput output(dir.path());
    CheckWindow window([] { return QDate(2026, 12, 15); }, output);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The teacher's part, played inside the dialogs' own event loops.
    QObject script;
    QString suggestion;
    QString question;
    bool dialogShown = false;
    QTimer::singleShot(0, &script, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialogShown = true;
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!name) {
            dialog->reject();
            return;
        }
        suggestion = name->text();
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, typed);
        QTimer::singleShot(0, &script, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            question = box->text();
            QTest::mouseClick(box->button(QMessageBox::StandardButton(answer)), Qt::LeftButton);
        });
        QTest::keyClick(name, Qt::Key_Return);
        // After No the dialog stays open for another name; the teacher gives up.
        if (dialog->isVisible())
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("BtnPdf")), Qt::LeftButton);
    const QString status = window.findChild<QLabel *>(QStringLiteral("LblStatus"))->text();

    QVERIFY(dialogShown);
    QCOMPARE(suggestion, QStringLiteral("確認表_2026-12-15.pdf"));
    if (asked.isEmpty())
        QVERIFY2(question.isEmpty(), qPrintable(question));
    else
        QVERIFY2(question.contains(asked), qPrintable(question));

    const QStringList after = folderSnapshot(dir.path());
    if (written.isEmpty()) {
        QCOMPARE(after, before);
        QVERIFY2(status.isEmpty(), qPrintable(status));
        return;
    }
    QVERIFY2(status.startsWith(QStringLiteral("PDFを保存しました")) && status.contains(written), qPrintable(status));
    const QString faults = daySheetFaults(dir.filePath(written), QDate(2026, 12, 15));
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    // Every other file is untouched and no other file appeared.
    QStringList others;
    for (const QString &line : after) {
        if (line.section(QLatin1Char(' '), 0, 0) != written)
            others << line;
    }
    QStringList kept;
    for (const QString &line : before) {
        if (line.section(QLatin1Char(' '), 0, 0) != written)
            kept << line;
    }
    QCOMPARE(others, kept);
}

void TstCheckWindow::print_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("printed") << true;
    QTest::newRow("cancelled") << false;
}

// 印刷… prints the day on show, from the keyboard as well as the mouse.
void TstCheckWindow::print()
{
    QFETCH(bool, accepted);
    Fixture f;
    f.output.printAccepted = accepted;
    f.window->setDate(QDate(2025, 3, 9));
    QPushButton *button = f.child<QPushButton>("BtnPrint");
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(f.output.printed, QList<QDate>{QDate(2025, 3, 9)});
    QCOMPARE(f.status().contains(QStringLiteral("2025年3月9日の確認表を印刷しました")), accepted);
}

// What goes to a printer is the same one-page sheet.
void TstCheckWindow::sheetOnAPrinter()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    setUpDaySheetPage(printer);
    QVERIFY(printDaySheet(printer, QDate(2024, 2, 29)));
    const QString faults = daySheetFaults(file, QDate(2024, 2, 29));
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
}

// PDF保存 where the sheet goes to the browser's downloads (the check page):
// the day's sheet under its name, no file dialog, and the status line.
void TstCheckWindow::downloadedPdf_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("status");
    QTest::newRow("downloaded") << true << QStringLiteral("PDFをダウンロードしました：確認表_2024-05-07.pdf");
    QTest::newRow("refused") << false << QStringLiteral("PDFを保存できませんでした：確認表_2024-05-07.pdf");
}

void TstCheckWindow::downloadedPdf()
{
    QFETCH(bool, accepted);
    QFETCH(QString, status);

    Fixture f;
    f.output.downloads = true;
    f.output.downloadAccepted = accepted;
    f.window->setDate(QDate(2024, 5, 7));
    QTest::mouseClick(f.child<QPushButton>("BtnPdf"), Qt::LeftButton);

    QVERIFY(f.output.suggested.isEmpty());
    QCOMPARE(f.output.downloaded.size(), 1);
    QCOMPARE(f.output.downloaded.at(0).first, QStringLiteral("確認表_2024-05-07.pdf"));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("sheet.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(f.output.downloaded.at(0).second);
    file.close();
    const QString faults = daySheetFaults(file.fileName(), QDate(2024, 5, 7));
    QVERIFY2(faults.isEmpty(), qPrintable(faults));
    QCOMPARE(f.status(), status);
}

// The digit pad under the message field, for a tablet without a keyboard:
// each key as pressed, 消す taking the character before the cursor.
void TstCheckWindow::digitPad_data()
{
    QTest::addColumn<QString>("keys"); // digits, and "x" for 消す
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("the message") << QStringLiteral("0713") << QStringLiteral("0713") << QStringLiteral("一致");
    QTest::newRow("a wrong one") << QStringLiteral("0714") << QStringLiteral("0714") << QStringLiteral("不一致");
    QTest::newRow("mended") << QStringLiteral("0714x3") << QStringLiteral("0713") << QStringLiteral("一致");
    // 消す on an empty field does nothing.
    QTest::newRow("all deleted") << QStringLiteral("07xxx") << QString()
                                 << verdictWord(checkMessage(QDate(2024, 5, 7), 3, 1, QString()));
    QTest::newRow("every digit") << QStringLiteral("0123456789") << QStringLiteral("0123456789")
                                 << verdictWord(checkMessage(QDate(2024, 5, 7), 3, 1, QStringLiteral("0123456789")));
}

void TstCheckWindow::digitPad()
{
    QFETCH(QString, keys);
    QFETCH(QString, field);
    QFETCH(QString, verdict);

    Fixture f;
    f.window->addDigitPad();
    f.window->setDate(QDate(2024, 5, 7));
    QTest::mouseClick(f.table()->viewport(), Qt::LeftButton, {},
                      f.table()->visualRect(f.table()->model()->index(2, 1)).center());
    QCOMPARE(f.student()->currentIndex(), 2);
    QCOMPARE(f.category()->currentIndex(), 1);
    f.message()->setFocus();
    for (const QChar key : keys) {
        auto *button = f.child<QPushButton>(
            key == QLatin1Char('x') ? "BtnDelete" : qPrintable(QStringLiteral("BtnDigit%1").arg(key)));
        QTest::mouseClick(button, Qt::LeftButton);
        // The field keeps the focus, so a keyboard goes on where the pad left off.
        QCOMPARE(focusedControl(), QStringLiteral("EdtMessage"));
    }
    QCOMPARE(f.message()->text(), field);
    QCOMPARE(f.result(), verdict);
    if (verdict == QStringLiteral("不一致"))
        QVERIFY2(f.detail().contains(QStringLiteral("0713")), qPrintable(f.detail()));
}

// With the pad, the keyboard works as without it: the same Tab order (the
// keys take no focus), typing into the field, and the window fits the
// smallest screen it is for, turned either way.
void TstCheckWindow::digitPadKeepsKeyboardUse()
{
    Fixture f;
    f.window->addDigitPad();
    f.window->addDigitPad(); // once only
    QCOMPARE(f.window->findChildren<QPushButton *>(QStringLiteral("BtnDigit0")).size(), 1);
    QCOMPARE(focusedControl(), QStringLiteral("EdtMessage"));
    const int start = tabOrder.indexOf(QStringLiteral("EdtMessage"));
    for (int i = 1; i <= tabOrder.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedControl(), tabOrder.at((start + i) % tabOrder.size()));
    }
    f.typeMessage(QStringLiteral("12"));
    QTest::mouseClick(f.child<QPushButton>("BtnDigit3"), Qt::LeftButton);
    QCOMPARE(f.message()->text(), QStringLiteral("123"));

    const QSize smallest = f.window->minimumSizeHint();
    QVERIFY2(smallest.width() <= 768 && smallest.height() <= 768,
             qPrintable(QStringLiteral("%1 x %2").arg(smallest.width()).arg(smallest.height())));
}

QTEST_MAIN(TstCheckWindow)
#include "tst_checkwindow.moc"
