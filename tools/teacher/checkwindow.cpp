#include "checkwindow.h"

#include "logic/bank.h"
#include "checktable.h"
#include "daysheet.h"
#include "logic/identity.h"
#include "platform/controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QVBoxLayout>

DayTableModel::DayTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void DayTableModel::setDate(const QDate &date)
{
    m_table = dayTable(date);
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

int DayTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : studentCount;
}

int DayTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant DayTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_table.date.isValid())
        return {};
    const int student = index.row() + 1;
    const int category = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_table.message(student, category);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1 %2 %3")
            .arg(studentLetter(student), bank::categoryNames().at(category), m_table.message(student, category));
    default:
        return {};
    }
}

QVariant DayTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return bank::categoryNames().value(section);
    return studentRowHead(section + 1);
}

namespace {

// `font` made `factor` times as large, whether its size is given in points
// (the desktop's system font) or in pixels (the browser's).
QFont scaled(QFont font, qreal factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    return font;
}

// The date field. Its calendar also opens from the keyboard, with F4 or
// Alt+Down as a drop-down list does, and Tab leaves the field instead of
// stepping through year, month and day (the arrows Left and Right do that).
class DateField : public QDateEdit
{
public:
    QSize sizeHint() const override { return withRoomForAnyDate(QDateEdit::sizeHint()); }
    QSize minimumSizeHint() const override { return withRoomForAnyDate(QDateEdit::minimumSizeHint()); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const bool altArrow = (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)
            && event->modifiers().testFlag(Qt::AltModifier);
        if (calendarPopup() && (event->key() == Qt::Key_F4 || altArrow)) {
            openCalendar();
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
    }

    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

    // A single character committed by itself is typed as its key. The
    // browser hands every key typed over so, and an input method may commit
    // a digit at a time; a date's sections take typing only as keys (a
    // section filled moves typing on to the next one, a digit in a section
    // begun over replaces it), and the character alone in the text field
    // would make a date that cannot be read and be refused.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod) {
            const auto *input = static_cast<QInputMethodEvent *>(event);
            const QString typed = input->commitString();
            if (typed.size() == 1 && input->preeditString().isEmpty() && input->replacementLength() == 0) {
                const auto key = Qt::Key(typed.at(0).toUpper().unicode());
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
                QCoreApplication::sendEvent(this, &press);
                QCoreApplication::sendEvent(this, &release);
                event->accept();
                return true;
            }
        }
        return QDateEdit::event(event);
    }

    // What is typed or pasted is read as norumito-check reads a date
    // (typedText): the Japanese input method's full-width digits and
    // separators are the plain ones, and spaces around go.
    QValidator::State validate(QString &input, int &pos) const override
    {
        const QString plain = typedText(input);
        if (plain != input) {
            pos = qBound(0, int(typedText(input.left(pos)).size()), int(plain.size()));
            input = plain;
        }
        return QDateEdit::validate(input, pos);
    }

private:
    // `hint` widened, where it is too narrow, until the text field inside the
    // box holds the widest date the format can show: each digit the font's
    // widest, with the field's margins and the cursor after the text. Qt
    // measures the box from the dates at either end of its range and leaves
    // the frame and the arrow to the style, which on some systems (Windows'
    // style under Wine) leaves too little: "2026/12/17" read "2026/12/1".
    QSize withRoomForAnyDate(QSize hint) const
    {
        const QFontMetrics metrics = fontMetrics();
        QChar widest = u'0';
        for (char16_t digit = u'1'; digit <= u'9'; ++digit)
            if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
                widest = QChar(digit);
        QString date = displayFormat();
        for (QChar &c : date)
            if (c.isLetter())
                c = widest;
        // A line edit draws its text 2 px in from each side, and the cursor
        // after it needs its own width and a column more.
        const int needed = metrics.horizontalAdvance(date) + 2 * 2 + 1
            + style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
        // The text field as the box lays it out with a calendar drop-down.
        QStyleOptionComboBox box;
        box.initFrom(this);
        box.rect = QRect(QPoint(0, 0), hint);
        box.editable = true;
        box.subControls = QStyle::SC_ComboBoxEditField;
        const int field
            = style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, this).width();
        if (field < needed)
            hint.rwidth() += needed - field;
        return hint;
    }

    // The calendar opens on a press of the field's drop-down arrow; press it.
    void openCalendar()
    {
        QStyleOptionComboBox box;
        box.initFrom(this);
        box.editable = true;
        box.subControls = QStyle::SC_All;
        const QPoint arrow
            = style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxArrow, this).center();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(arrow), QPointF(mapToGlobal(arrow)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        mousePressEvent(&press);
    }
};

// A drop-down list whose choice can also be typed: a key's text read by
// `read` (parseStudentLetter, parseCategory: the rule of norumito-check's
// command line) picks that item, so "c", "Ｃ", "1" or "１" pick as the command
// line reads them. Any other key does what it does in any list.
class TypedChoiceBox : public QComboBox
{
public:
    explicit TypedChoiceBox(std::function<int(const QString &)> read) : m_read(std::move(read)) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString text = event->text();
        const bool plainKey = !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
        if (plainKey && !text.isEmpty() && text.at(0).isPrint()) {
            const int index = m_read(text);
            if (index >= 0 && index < count()) {
                setCurrentIndex(index);
                event->accept();
                return;
            }
        }
        QComboBox::keyPressEvent(event);
    }

private:
    std::function<int(const QString &)> m_read;
};

// A drop-down list read by its label. Qt's own accessible combo box gives the
// current item as the name on Linux ("A（1）"), so a screen reader would
// announce the value without saying what it is; this one gives the
// accessible name set on the list (生徒, 分野) as the name and the current
// item as the value, and keeps the popup list as its child and its actions.
class NamedComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit NamedComboBoxAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return comboBox()->accessibleName();
        case QAccessible::Value:
            return comboBox()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(comboBox()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == comboBox()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            if (comboBox()->view()->isVisible())
                comboBox()->hidePopup();
            else
                comboBox()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QComboBox *comboBox() const { return static_cast<QComboBox *>(widget()); }
};

// Every drop-down list of this tool that has an accessible name is read by it.
QAccessibleInterface *namedComboBoxFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String("QComboBox"))
        return nullptr;
    auto *box = qobject_cast<QComboBox *>(object);
    if (!box || box->isEditable() || box->accessibleName().isEmpty())
        return nullptr;
    return new NamedComboBoxAccessible(box);
}

QLabel *buddyLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

CheckWindow::CheckWindow(std::function<QDate()> today, SheetOutput &output, QWidget *parent)
    : QWidget(parent),
      m_today(std::move(today)),
      m_output(output)
{
    static const bool namedComboBoxes = [] {
        QAccessible::installFactory(namedComboBoxFactory);
        return true;
    }();
    Q_UNUSED(namedComboBoxes);
    setWindowTitle(QStringLiteral("ノルミト変換 確認表（先生用）"));
    setObjectName(QStringLiteral("CheckWindow"));
    // The whole window in the program's Gothic, in the system's size, its
    // family named outright so that every control inherits it. Windows gives
    // item views a font of their own (the icon titles'), which Wine draws in
    // a serif: the table's row heads and numbers would not match the rest.
    QFont windowFont = font();
    windowFont.setFamilies({drawnFamily(fontname::msPGothic)});
    setFont(windowFont);

    m_dateEdit = new DateField;
    m_dateEdit->setObjectName(QStringLiteral("DateEdit"));
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_dateEdit->setAccessibleName(QStringLiteral("テストの日付"));
    m_dateEdit->setToolTip(
        QStringLiteral("↑↓キーで年・月・日を変えます（←→で選びます）。F4かAlt+↓でカレンダーを開きます。"));

    m_todayButton = new QPushButton(QStringLiteral("今日(&T)"));
    m_todayButton->setObjectName(QStringLiteral("BtnToday"));
    m_todayButton->setAccessibleName(QStringLiteral("今日の日付にする"));

    m_dateText = new QLabel;
    m_dateText->setObjectName(QStringLiteral("LblDate"));

    m_tableView = new QTableView;
    m_tableView->setObjectName(QStringLiteral("DayTable"));
    m_tableView->setModel(&m_model);
    m_tableView->setAccessibleName(QStringLiteral("その日の完了メッセージの表"));
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the table for the next control; the arrows move inside it.
    m_tableView->setTabKeyNavigation(false);
    m_tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    const QFont tableFont = scaled(windowFont, 1.2);
    m_tableView->setFont(tableFont);
    // The heads are item views of their own, which the system's item-view
    // font would reach: they are given the table's font outright as well.
    m_tableView->horizontalHeader()->setFont(tableFont);
    m_tableView->verticalHeader()->setFont(tableFont);
    m_tableView->setMinimumHeight(m_tableView->fontMetrics().height() * 5);

    m_student = new TypedChoiceBox([](const QString &text) { return parseStudentLetter(text) - 1; });
    m_student->setObjectName(QStringLiteral("CmbStudent"));
    // Read by its label, 生徒 (the letter chosen is its value).
    m_student->setAccessibleName(QStringLiteral("生徒"));
    for (int student = 1; student <= studentCount; ++student)
        m_student->addItem(studentRowHead(student), student);

    m_category = new TypedChoiceBox(parseCategory);
    m_category->setObjectName(QStringLiteral("CmbCategory"));
    // Read by its label, 分野 (the category chosen is its value).
    m_category->setAccessibleName(QStringLiteral("分野"));
    m_category->addItems(bank::categoryNames());
    m_category->setToolTip(QStringLiteral("数字キーでも選べます：0 重さ長さ、1 面積、2 体積、3 水の重さ"));

    m_message = new QLineEdit;
    m_message->setObjectName(QStringLiteral("EdtMessage"));
    m_message->setAccessibleName(QStringLiteral("生徒が見せた完了メッセージ"));
    m_message->setPlaceholderText(QStringLiteral("例：0713"));
    m_message->setClearButtonEnabled(true);
    m_message->setMaxLength(40);
    // A message is digits: a touch screen's keyboard offers its digits first.
    m_message->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);

    m_result = new QLabel;
    m_result->setObjectName(QStringLiteral("LblResult"));
    QFont resultFont = scaled(m_result->font(), 1.6);
    resultFont.setBold(true);
    m_result->setFont(resultFont);

    m_detail = new QLabel;
    m_detail->setObjectName(QStringLiteral("LblDetail"));
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_printButton = new QPushButton(QStringLiteral("印刷(&P)…"));
    m_printButton->setObjectName(QStringLiteral("BtnPrint"));
    m_printButton->setAccessibleName(QStringLiteral("その日の確認表を印刷"));
    m_pdfButton = new QPushButton(QStringLiteral("PDF保存(&F)…"));
    m_pdfButton->setObjectName(QStringLiteral("BtnPdf"));
    m_pdfButton->setAccessibleName(QStringLiteral("その日の確認表をPDFで保存"));
    m_closeButton = new QPushButton(QStringLiteral("閉じる(&C)"));
    m_closeButton->setObjectName(QStringLiteral("BtnClose"));
    m_closeButton->setAccessibleName(QStringLiteral("閉じる"));

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("LblStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(buddyLabel(QStringLiteral("日付(&D)："), m_dateEdit));
    dateRow->addWidget(m_dateEdit);
    dateRow->addWidget(m_todayButton);
    dateRow->addWidget(m_dateText, 1);

    auto *checkBox = new QGroupBox(QStringLiteral("メッセージの確認"));
    auto *checkGrid = new QGridLayout(checkBox);
    m_checkGrid = checkGrid;
    checkGrid->addWidget(buddyLabel(QStringLiteral("生徒(&S)："), m_student), 0, 0);
    checkGrid->addWidget(m_student, 0, 1);
    checkGrid->addWidget(buddyLabel(QStringLiteral("分野(&K)："), m_category), 0, 2);
    checkGrid->addWidget(m_category, 0, 3);
    checkGrid->addWidget(buddyLabel(QStringLiteral("メッセージ(&M)："), m_message), 1, 0);
    checkGrid->addWidget(m_message, 1, 1, 1, 3);
    checkGrid->addWidget(m_result, 2, 0, 1, 4);
    checkGrid->addWidget(m_detail, 3, 0, 1, 4);
    checkGrid->setColumnStretch(1, 1);
    checkGrid->setColumnStretch(3, 1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_printButton);
    buttonRow->addWidget(m_pdfButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(dateRow);
    layout->addWidget(buddyLabel(QStringLiteral("完了メッセージの表(&L)"), m_tableView));
    layout->addWidget(m_tableView, 1);
    layout->addWidget(checkBox);
    layout->addLayout(buttonRow);
    layout->addWidget(m_status);

    setTabOrder(m_dateEdit, m_todayButton);
    setTabOrder(m_todayButton, m_tableView);
    setTabOrder(m_tableView, m_student);
    setTabOrder(m_student, m_category);
    setTabOrder(m_category, m_message);
    setTabOrder(m_message, m_printButton);
    setTabOrder(m_printButton, m_pdfButton);
    setTabOrder(m_pdfButton, m_closeButton);

    connect(m_dateEdit, &QDateEdit::dateChanged, this, &CheckWindow::dateChanged);
    connect(m_todayButton, &QPushButton::clicked, this, [this] { setDate(m_today()); });
    connect(m_tableView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { tableCellChosen(current); });
    connect(m_student, &QComboBox::currentIndexChanged, this, &CheckWindow::recheck);
    connect(m_category, &QComboBox::currentIndexChanged, this, &CheckWindow::recheck);
    connect(m_message, &QLineEdit::textChanged, this, &CheckWindow::recheck);
    connect(m_printButton, &QPushButton::clicked, this, &CheckWindow::printSheet);
    connect(m_pdfButton, &QPushButton::clicked, this, &CheckWindow::savePdf);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    const QDate start = m_today();
    {
        // dateChanged() runs below whether or not the date differs from the editor's default.
        const QSignalBlocker blocker(m_dateEdit);
        m_dateEdit->setDate(start);
    }
    dateChanged();

    // A comfortable first size that still fits a small or magnified screen.
    QSize size(720, 820);
    if (const QScreen *screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size.expandedTo(minimumSizeHint()));

    // The usual task is typing the message a pupil shows, so the window opens there.
    m_message->setFocus();
}

QDate CheckWindow::date() const
{
    return m_model.date();
}

void CheckWindow::setDate(const QDate &date)
{
    m_dateEdit->setDate(date);
}

void CheckWindow::showNotice(const QString &text)
{
    m_status->setText(text);
}

void CheckWindow::addDigitPad()
{
    if (findChild<QWidget *>(QStringLiteral("DigitPad")))
        return;
    auto *pad = new QWidget;
    pad->setObjectName(QStringLiteral("DigitPad"));
    auto *row = new QHBoxLayout(pad);
    row->setContentsMargins(0, 0, 0, 0);
    const auto key = [row](const QString &text, const QString &name, const QString &accessible) {
        auto *button = new QPushButton(text);
        button->setObjectName(name);
        button->setAccessibleName(accessible);
        button->setFocusPolicy(Qt::NoFocus);
        // A finger's width at least, on the smallest screen it is for.
        button->setMinimumSize(44, 44);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(button);
        return button;
    };
    for (int digit = 0; digit <= 9; ++digit) {
        const QString text = QString::number(digit);
        QPushButton *button = key(text, QStringLiteral("BtnDigit%1").arg(digit), text);
        connect(button, &QPushButton::clicked, this, [this, text] { m_message->insert(text); });
    }
    QPushButton *erase = key(QStringLiteral("消す"), QStringLiteral("BtnDelete"), QStringLiteral("1文字消す"));
    connect(erase, &QPushButton::clicked, this, [this] {
        // Deletes the character before the cursor, or what is selected.
        if (m_message->text().isEmpty())
            return;
        if (!m_message->hasSelectedText() && m_message->cursorPosition() == 0)
            m_message->end(false);
        m_message->backspace();
    });
    m_checkGrid->addWidget(pad, 2, 1, 1, 3);
    // The verdict and its sentence move down one row, under the pad.
    for (QWidget *below : {static_cast<QWidget *>(m_result), static_cast<QWidget *>(m_detail)}) {
        int index = m_checkGrid->indexOf(below), r = 0, c = 0, rs = 0, cs = 0;
        m_checkGrid->getItemPosition(index, &r, &c, &rs, &cs);
        m_checkGrid->removeWidget(below);
        m_checkGrid->addWidget(below, r + 1, c, rs, cs);
    }
}

void CheckWindow::dateChanged()
{
    const QDate date = m_dateEdit->date();
    m_model.setDate(date);
    m_dateText->setText(QStringLiteral("%1（%2）の完了メッセージ").arg(japaneseDate(date), japaneseWeekday(date)));
    m_status->clear();
    recheck();
}

void CheckWindow::recheck()
{
    const int student = m_student->currentIndex() + 1;
    const int category = m_category->currentIndex();
    const MessageCheck check = checkMessage(m_model.date(), student, category, m_message->text());
    m_result->setText(verdictWord(check));
    m_result->setAccessibleName(QStringLiteral("確認の結果：%1").arg(verdictWord(check)));
    m_detail->setText(verdictDetail(check));

    // The table shows the cell being checked.
    const QModelIndex cell = m_model.index(student - 1, category);
    if (m_tableView->currentIndex() != cell)
        m_tableView->setCurrentIndex(cell);
}

void CheckWindow::tableCellChosen(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    {
        // Both first, then one check: a check between the two would move the table back.
        const QSignalBlocker studentBlocker(m_student);
        const QSignalBlocker categoryBlocker(m_category);
        m_student->setCurrentIndex(index.row());
        m_category->setCurrentIndex(index.column());
    }
    recheck();
}

void CheckWindow::printSheet()
{
    if (m_output.print(this, m_model.date()))
        m_status->setText(m_output.printedText(m_model.date()));
}

QString SheetOutput::printedText(const QDate &date) const
{
    return QStringLiteral("%1の確認表を印刷しました。").arg(japaneseDate(date));
}

bool SheetOutput::downloadPdf(const QByteArray &, const QString &)
{
    return false;
}

void CheckWindow::savePdf()
{
    const QDate date = m_model.date();
    if (m_output.downloadsPdf()) {
        const QString name = daySheetFileName(date);
        const QByteArray pdf = daySheetPdf(date);
        if (!pdf.isEmpty() && m_output.downloadPdf(pdf, name))
            m_status->setText(QStringLiteral("PDFをダウンロードしました：%1").arg(name));
        else
            m_status->setText(QStringLiteral("PDFを保存できませんでした：%1").arg(name));
        return;
    }
    // The dialog gives the name it confirmed, ".pdf" already added: that name
    // and no other is written.
    const QString fileName = m_output.askPdfFileName(this, daySheetFileName(date));
    if (fileName.isEmpty())
        return;
    QString error;
    if (writeDaySheetPdf(fileName, date, &error))
        m_status->setText(QStringLiteral("PDFを保存しました：%1").arg(QDir::toNativeSeparators(fileName)));
    else
        m_status->setText(
            QStringLiteral("PDFを保存できませんでした：%1\n%2").arg(QDir::toNativeSeparators(fileName), error));
}
