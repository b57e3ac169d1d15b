/*
 * Drives the registration window inside the started program: a scroll bar picks a letter, and a
 * button writes it to Data.txt. Each test builds a Fixture, which leaves this window showing and
 * the main window hidden, then acts by key, mouse or close request. The checks read the letter on
 * the label, the bytes in the file and which windows are visible. A successful registration leads
 * on to the self-study window, a failed one stays here, and closing returns to the main window.
 */
#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "shell/application.h"
#include "support/fakes.h"
#include "support/program.h"
#include "support/pupil.h"

#include <QDir>
#include <QScrollBar>
#include <QtTest>

namespace {

// The program started over fake services, with the registration window on
// screen and active as the main window's Self-study button leaves it.
struct Fixture : StartedProgram
{
    // The scroll bar reaches only A to Y, so a file that still holds "Z" proves that nothing was
    // written.
    explicit Fixture(const QByteArray &data = "Z") : StartedProgram(data)
    {
        // Hidden first, so that finding the main window visible after a close shows that the close
        // brought it back.
        app.F_Main->hideForm();
        show();
    }
    // Kept apart from the constructor so that a test can show the window a second time. Making it
    // active is what lets the focus checks and the keys sent to the window work.
    void show()
    {
        w().showForm();
        QApplication::setActiveWindow(&w());
    }
    TF_Toroku &w() { return toroku(); }
};

} // namespace

class TstToroku : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void registerWithoutScrolling();
    void keysPickLetter_data();
    void keysPickLetter();
    void arrowButtonsStepByOne();
    void wholeRegistrationFromKeyboard();
    void failedWriteKeepsWindow();
    void closeBoxBringsMainWindowBack();
    void secondShowingKeepsLetter();
};

void TstToroku::layout()
{
    Fixture f;
    TF_Toroku &w = f.w();
    QCOMPARE(w.windowTitle(), QStringLiteral("登録"));
    QCOMPARE(w.size(), QSize(242, 95));
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(w.ST1->geometry(), QRect(8, 5, 81, 81));
    QCOMPARE(w.SB1->geometry(), QRect(96, 8, 41, 81));
    QCOMPARE(w.Btn1->geometry(), QRect(144, 8, 89, 81));
    QCOMPARE(w.ST1->text(), QStringLiteral("A"));
    QCOMPARE(w.ST1->font().pixelSize(), 80);
    QCOMPARE(w.Btn1->text(), QStringLiteral("登録"));
    QCOMPARE(w.Btn1->font().pixelSize(), 37);
    QCOMPARE(w.SB1->orientation(), Qt::Horizontal);
    QCOMPARE(w.SB1->minimum(), 1);
    // Position 1 stands for A and position 25 for Y.
    QCOMPARE(w.SB1->maximum(), 25);
    QCOMPARE(w.SB1->value(), 1);
    QCOMPARE(w.findChild<QScrollBar *>(QStringLiteral("SB1")), w.SB1);
    // The first tab stop has the focus once the window is active.
    QCOMPARE(w.focusWidget(), w.SB1);
}

void TstToroku::registerWithoutScrolling()
{
    Fixture f;
    // The bar has not moved, so the letter must be right from the start and not only after a
    // change.
    pupil::registerLetter(f.w());
    QCOMPARE(f.data(), QByteArray("A")); // exactly one byte
    QVERIFY(f.w().isHidden());
    QVERIFY(f.app.F_Jishu->isVisible());
    QVERIFY(f.fx.dialogs.boxes.empty());
}

// Positions start at 1 and stop at both ends. Twelve steps right reach 13, two back give 11, which
// is K; thirty steps right stop at 25, which is Y.
void TstToroku::keysPickLetter_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<int>("lefts");
    QTest::addColumn<QString>("letter");
    QTest::newRow("two steps right") << 2 << 0 << "C";
    QTest::newRow("to the last position") << 24 << 0 << "Y";
    QTest::newRow("past the last position") << 30 << 0 << "Y";
    QTest::newRow("left of the first position") << 0 << 3 << "A";
    QTest::newRow("there and back") << 12 << 2 << "K";
}

void TstToroku::keysPickLetter()
{
    QFETCH(int, rights);
    QFETCH(int, lefts);
    QFETCH(QString, letter);
    Fixture f;
    // All steps right come before the steps left; with stops at the ends, another order could give
    // another letter.
    for (int i = 0; i < rights; ++i)
        QTest::keyClick(f.w().SB1, Qt::Key_Right);
    for (int i = 0; i < lefts; ++i)
        QTest::keyClick(f.w().SB1, Qt::Key_Left);
    QCOMPARE(f.w().ST1->text(), letter);
    QCOMPARE(f.data(), QByteArray("Z")); // choosing writes nothing
    pupil::registerLetter(f.w());
    QCOMPARE(f.data(), letter.toLatin1());
}

void TstToroku::arrowButtonsStepByOne()
{
    Fixture f;
    QScrollBar *sb = f.w().SB1;
    // Both points lie 3 pixels inside an end of the bar, at mid-height, to hit the arrow buttons;
    // a click between them would move by a page or drag the slider.
    const QPoint rightArrow(sb->width() - 3, sb->height() / 2);
    const QPoint leftArrow(3, sb->height() / 2);
    pupil::click(sb, rightArrow, Qt::LeftButton);
    pupil::click(sb, rightArrow, Qt::LeftButton);
    pupil::click(sb, rightArrow, Qt::LeftButton);
    // Three steps from position 1 give 4, which is D.
    QCOMPARE(f.w().ST1->text(), QStringLiteral("D"));
    pupil::click(sb, leftArrow, Qt::LeftButton);
    QCOMPARE(f.w().ST1->text(), QStringLiteral("C"));
}

void TstToroku::wholeRegistrationFromKeyboard()
{
    Fixture f;
    // Keys go to the window and reach whichever control has the focus.
    pupil::key(&f.w(), Qt::Key_Right);
    pupil::key(&f.w(), Qt::Key_Right);
    // Tab must move the focus to the button first, because Space presses whichever button has it.
    pupil::key(&f.w(), Qt::Key_Tab);
    QCOMPARE(f.w().focusWidget(), f.w().Btn1);
    pupil::key(&f.w(), Qt::Key_Space);
    QCOMPARE(f.data(), QByteArray("C"));
    QVERIFY(f.app.F_Jishu->isVisible());
}

void TstToroku::failedWriteKeepsWindow()
{
    Fixture f;
    // A folder where the file should be: refused for root as well.
    f.fx.removeFile(QStringLiteral("Data.txt"));
    // The file has to go first, as a folder cannot take its name. The inner folder keeps Data.txt
    // from being empty, so a plain folder removal would fail too, and the last check finds it
    // untouched.
    QVERIFY(QDir(f.fx.path(QString())).mkpath(QStringLiteral("Data.txt/keep")));
    QTest::keyClick(f.w().SB1, Qt::Key_Right);
    pupil::registerLetter(f.w());
    // Comparing the whole list also rules out a second error box.
    QCOMPARE(f.fx.dialogs.errors(), QStringList{QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました.")});
    QVERIFY(f.w().isVisible());
    QVERIFY(f.app.F_Jishu->isHidden());
    QCOMPARE(f.w().ST1->text(), QStringLiteral("B"));
    QVERIFY(QDir(f.fx.path(QStringLiteral("Data.txt/keep"))).exists());
}

void TstToroku::closeBoxBringsMainWindowBack()
{
    Fixture f;
    // Moves to B so that a write on closing would show up in the file.
    QTest::keyClick(f.w().SB1, Qt::Key_Right);
    f.w().close(); // what the close box and Alt+F4 send
    QVERIFY(f.w().isHidden());
    QVERIFY(f.app.F_Main->isVisible());
    QVERIFY(f.app.F_Jishu->isHidden());
    QCOMPARE(f.data(), QByteArray("Z")); // nothing written
    // Unlike the main window, this one closes without ending the program.
    QVERIFY(!f.fx.exitStatus.has_value());
    QVERIFY(f.fx.dialogs.boxes.empty());
}

void TstToroku::secondShowingKeepsLetter()
{
    Fixture f;
    // Twelve steps from position 1 reach 13, which is M.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(f.w().SB1, Qt::Key_Right);
    f.w().close();
    // Closing brought the main window back, so it is hidden again to repeat the fixture's opening
    // steps.
    f.app.F_Main->hideForm();
    f.show();
    QCOMPARE(f.w().ST1->text(), QStringLiteral("M"));
    QCOMPARE(f.w().SB1->value(), 13);
    pupil::registerLetter(f.w());
    QCOMPARE(f.data(), QByteArray("M"));
}

QTEST_MAIN(TstToroku)
#include "tst_toroku.moc"
