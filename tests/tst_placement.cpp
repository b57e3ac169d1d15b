// Where the windows first appear, and how wide the boxes are for their captions.

#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "platform/real_services.h"
#include "support/program.h"
#include "support/pupil.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

const QString letterPrompt = QStringLiteral("生徒番号のアルファベットを半角大文字で入力してください");

QPointF offCentre(const QWidget *w)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return QRectF(w->frameGeometry()).center() - QRectF(area).center();
}

} // namespace

class TstPlacement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstShowingCentresFrameAndAll_data();
    void firstShowingCentresFrameAndAll();
    void laterShowingsKeepThePlace();
    void boxesFitTheirCaption_data();
    void boxesFitTheirCaption();
    void wideBoxKeepsItsSize();
};

void TstPlacement::initTestCase()
{
    QApplication::setApplicationName(programTitle());
}

void TstPlacement::firstShowingCentresFrameAndAll_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << "F_Main";
    QTest::newRow("self-study window") << "F_Jishu";
    QTest::newRow("registration window") << "F_Toroku";
}

void TstPlacement::firstShowingCentresFrameAndAll()
{
    QFETCH(QString, window);
    StartedProgram p("C");
    Application &app = p.app;
    QWidget *w = app.F_Main.get();
    if (window == QLatin1String("F_Jishu")) {
        app.F_Jishu->showForm();
        w = app.F_Jishu.get();
    } else if (window == QLatin1String("F_Toroku")) {
        app.F_Toroku->showForm();
        w = app.F_Toroku.get();
    }
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The window system framed the window; the frame is part of what is centred.
    QVERIFY(w->frameGeometry().size() != w->size());
    const QPointF off = offCentre(w);
    QVERIFY2(qAbs(off.x()) <= 0.5 && qAbs(off.y()) <= 0.5,
             qPrintable(QStringLiteral("%1, %2 off the centre").arg(off.x()).arg(off.y())));
}

void TstPlacement::laterShowingsKeepThePlace()
{
    StartedProgram p("C");
    Application &app = p.app;
    TF_Jishu &w = *app.F_Jishu;
    w.showForm();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint moved = w.pos() + QPoint(-120, 45);
    w.move(moved); // the pupil drags it
    QTRY_COMPARE(w.pos(), moved);
    pupil::close(w);
    QVERIFY(w.isHidden());
    pupil::selfStudy(*app.F_Main);
    QVERIFY(w.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.pos(), moved);
}

void TstPlacement::boxesFitTheirCaption_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("completion message") << "message"
                                        << "0713";
    QTest::newRow("memorise message") << "message"
                                      << "10秒間覚えてください";
    QTest::newRow("error box, short text") << "error"
                                           << "'' は整数ではありません.";
    QTest::newRow("letter prompt") << "input" << letterPrompt;
    QTest::newRow("input box, short prompt") << "input"
                                             << "A?";
}

// Each box is at least as wide as its caption needs in a title bar; the
// letter prompt has an empty caption, which shows the program's name.
void TstPlacement::boxesFitTheirCaption()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    std::unique_ptr<QDialog> box;
    QString shownCaption = programTitle();
    if (kind == QLatin1String("message"))
        box = makeMessageBox(QMessageBox::NoIcon, text, nullptr);
    else if (kind == QLatin1String("error"))
        box = makeMessageBox(QMessageBox::Critical, text, nullptr);
    else
        box = makeInputBox(QString(), text, QString(), nullptr);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    if (kind != QLatin1String("input"))
        QCOMPARE(box->windowTitle(), programTitle());
    QVERIFY(box->windowTitle().isEmpty() == (kind == QLatin1String("input")));
    QVERIFY2(
        box->width() >= captionWidth(shownCaption),
        qPrintable(QStringLiteral("%1 wide, the caption needs %2").arg(box->width()).arg(captionWidth(shownCaption))));
    // The caption needs more than the text of the caption alone.
    QFont bold = QApplication::font();
    bold.setBold(true);
    QVERIFY(captionWidth(shownCaption) > QFontMetrics(bold).horizontalAdvance(shownCaption));
    // The text and the one button are still there as given.
    bool textFound = false;
    for (QLabel *label : box->findChildren<QLabel *>())
        textFound = textFound || label->text() == text;
    QVERIFY(textFound);
}

// A box whose text is wider than its caption keeps the size its text gives it.
void TstPlacement::wideBoxKeepsItsSize()
{
    const QString text = QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません. ") + letterPrompt;
    auto box = makeMessageBox(QMessageBox::Critical, text, nullptr);
    QMessageBox plain(QMessageBox::Critical, programTitle(), text, QMessageBox::Ok);
    box->show();
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QVERIFY(plain.width() > captionWidth(programTitle()));
    QCOMPARE(box->size(), plain.size());
    const auto buttons = box->findChild<QDialogButtonBox *>()->buttons();
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first()->geometry(), plain.findChild<QDialogButtonBox *>()->buttons().first()->geometry());
}

QTEST_MAIN(TstPlacement)
#include "tst_placement.moc"
