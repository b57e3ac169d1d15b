#pragma once

#include "checktable.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QDate>
#include <QWidget>

#include <functional>

class QComboBox;
class QGridLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTableView;

// The table of one day as a model: 25 rows (student letters), 4 columns
// (categories), every cell the completion message of that pupil and category.
class DayTableModel : public QAbstractTableModel
{
public:
    explicit DayTableModel(QObject *parent = nullptr);

    void setDate(const QDate &date);
    QDate date() const { return m_table.date; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    DayTable m_table;
};

// Where the sheet goes: the save dialog and the print dialog. The window asks
// through this so that it can be driven without modal system dialogs.
class SheetOutput
{
public:
    virtual ~SheetOutput() = default;
    // The file to save the sheet to, as confirmed (an existing file only when
    // the teacher agreed to replace it); empty when the teacher cancels.
    virtual QString askPdfFileName(QWidget *parent, const QString &suggestedName) = 0;
    // Opens the print dialog and prints the sheet of `date` on OK. Gives false
    // when the teacher cancels or printing fails.
    virtual bool print(QWidget *parent, const QDate &date) = 0;
    // What the window says once print() gave true.
    virtual QString printedText(const QDate &date) const;
    // Whether the sheet's PDF goes to the browser, which saves it among its
    // downloads, rather than to a file the teacher names (askPdfFileName).
    virtual bool downloadsPdf() const { return false; }
    // Hands the PDF to the browser as `fileName`; false when it cannot.
    virtual bool downloadPdf(const QByteArray &pdf, const QString &fileName);
};

// Prints the sheet of `date` on a printer already set up; false when it fails.
bool printDaySheet(QPrinter &printer, const QDate &date);

// Qt's file dialog and the system's print dialog. The file dialog opens in
// `folder`, by default the user's home folder.
class SystemSheetOutput : public SheetOutput
{
public:
    explicit SystemSheetOutput(const QString &folder = {});
    QString askPdfFileName(QWidget *parent, const QString &suggestedName) override;
    bool print(QWidget *parent, const QDate &date) override;

private:
    QString m_folder;
};

// The teacher's check window: a date, the day's table, a check of one typed
// message, and the sheet printed or saved as PDF.
class CheckWindow : public QWidget
{
public:
    CheckWindow(std::function<QDate()> today, SheetOutput &output, QWidget *parent = nullptr);

    QDate date() const;
    void setDate(const QDate &date);
    // A line in the window's status line, until the date changes.
    void showNotice(const QString &text);
    // The digit keys 0-9 and a delete key under the message field, for a
    // tablet with no keyboard (the browser's page brings up no on-screen
    // keyboard). They take no focus: the field keeps it and the keyboard, if
    // any, works as before.
    void addDigitPad();

private:
    void dateChanged();
    void recheck();
    void tableCellChosen(const QModelIndex &index);
    void printSheet();
    void savePdf();

    std::function<QDate()> m_today;
    SheetOutput &m_output;
    DayTableModel m_model;

    QDateEdit *m_dateEdit;
    QPushButton *m_todayButton;
    QLabel *m_dateText;
    QTableView *m_tableView;
    QComboBox *m_student;
    QComboBox *m_category;
    QLineEdit *m_message;
    QLabel *m_result;
    QLabel *m_detail;
    QGridLayout *m_checkGrid;
    QPushButton *m_printButton;
    QPushButton *m_pdfButton;
    QPushButton *m_closeButton;
    QLabel *m_status;
};
