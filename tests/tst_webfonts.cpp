// The browser gives the program no fonts of its own: the page carries the
// look-alikes, cut down to the characters the program shows. Every text the
// program can show must be in the font that draws it, or a pupil on a
// Chromebook sees empty boxes where a character should be. The texts are
// read from the real windows in the states a pupil brings them to, from the
// question bank, the boxes and Qt's Japanese texts.

#include "logic/bank.h"
#include "logic/checknumber.h"
#include "platform/controls.h"
#include "platform/errortexts.h"
#include "platform/start/qtstart.h"
#include "support/fakes.h"
#include "support/program.h"
#include "support/pupil.h"
#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRawFont>
#include <QtTest>

namespace {

// The fonts the page ships, by the family that draws them on this machine.
struct ShippedFonts
{
    QHash<QString, QRawFont> byFamily;

    const QRawFont *forFamily(const QString &family) const
    {
        const auto it = byFamily.constFind(family.toLower());
        return it == byFamily.constEnd() ? nullptr : &*it;
    }
};

ShippedFonts &shipped()
{
    static ShippedFonts fonts;
    return fonts;
}

// The characters of `text` that `font` lacks (spaces and line ends need none).
QString missing(const QRawFont &font, const QString &text)
{
    QString lacking;
    for (const char32_t c : text.toUcs4()) {
        if (c == u' ' || c == u'\n' || c == u'\t' || c == u'&')
            continue;
        if (!font.supportsCharacter(c) && !lacking.contains(QString::fromUcs4(&c, 1)))
            lacking += QString::fromUcs4(&c, 1);
    }
    return lacking;
}

// Where a text is shown and in what it is drawn: the family of a control's
// font, or the boxes' font (the layouts' Gothic, as the page sets it).
struct Shown
{
    QString where;
    QString family;
    QString text;
};

QString boxFamily()
{
    return drawnFamily(fontname::msPGothic);
}

// Every text a window shows now: its caption (the page draws title bars in
// the boxes' font), labels, buttons, list items and group titles.
QList<Shown> textsOf(QWidget *window)
{
    QList<Shown> texts{{window->objectName() + QStringLiteral(" caption"), boxFamily(), window->windowTitle()}};
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString where = window->objectName() + QLatin1Char('/') + w->objectName();
        const QString family = w->font().family();
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << Shown{where, family, label->text()};
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << Shown{where, family, button->text()};
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << Shown{where, family, group->title()};
        if (auto *list = qobject_cast<QListWidget *>(w))
            for (int i = 0; i < list->count(); ++i)
                texts << Shown{where, family, list->item(i)->text()};
    }
    return texts;
}

void checkAll(const QList<Shown> &texts)
{
    QStringList problems;
    for (const Shown &s : texts) {
        const QRawFont *font = shipped().forFamily(s.family);
        if (!font) {
            problems << QStringLiteral("%1: drawn in %2, which the page does not ship").arg(s.where, s.family);
            continue;
        }
        const QString lacking = missing(*font, s.text);
        if (!lacking.isEmpty())
            problems << QStringLiteral("%1: \"%2\" lacks %3 in %4").arg(s.where, s.text, lacking, s.family);
    }
    if (!problems.isEmpty())
        QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
}

QList<Shown> allWindows(const StartedProgram &p)
{
    return textsOf(&p.main()) + textsOf(&p.jishu()) + textsOf(&p.toroku());
}

QList<Shown> boxesOf(const StartedProgram &p)
{
    QList<Shown> texts;
    for (const Box &b : p.fx.dialogs.boxes)
        texts << Shown{QStringLiteral("box"), boxFamily(), b.caption + b.text};
    return texts;
}

} // namespace

class TstWebFonts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsAtStart();
    void drillStates();
    void selfStudyStates();
    void registration();
    void questionBank();
    void errorBoxes();
    void qtJapaneseTexts();
};

void TstWebFonts::initTestCase()
{
    const QDir dir(QStringLiteral(NORUMITO_WEB_FONTS));
    const QStringList files = QStringLiteral(NORUMITO_WEB_FONT_NAMES).split(QLatin1Char(','));
    for (const QString &file : files) {
        QRawFont font(dir.filePath(file), 16);
        QVERIFY2(font.isValid(), qPrintable(dir.filePath(file)));
        shipped().byFamily.insert(font.familyName().toLower(), font);
    }
    // The families the controls ask for are the ones the page ships.
    for (const QString &layoutFont : {fontname::msPGothic, fontname::msGothic, fontname::timesNewRoman})
        QVERIFY2(shipped().forFamily(drawnFamily(layoutFont)), qPrintable(drawnFamily(layoutFont)));
}

void TstWebFonts::windowsAtStart()
{
    StartedProgram p;
    checkAll(allWindows(p));
}

void TstWebFonts::drillStates()
{
    // Every category's prompts, CLEAR!, TIME UP and its answer, in the main window.
    for (int category = 0; category < bank::categoryCount; ++category) {
        StartedProgram p;
        pupil::chooseCategory(p.main(), category);
        pupil::changeLength(p.main(), -10);
        pupil::reset(p.main());
        QList<Shown> texts;
        for (int i = 0; i <= 10; ++i) {
            pupil::next(p.main());
            texts += textsOf(&p.main());
        }
        pupil::reset(p.main());
        pupil::next(p.main());
        p.fx.clock.advance(10000);
        texts += textsOf(&p.main());
        checkAll(texts);
    }
}

void TstWebFonts::selfStudyStates()
{
    for (int category = 0; category < bank::categoryCount; ++category) {
        StartedProgram p("A");
        pupil::selfStudy(p.main());
        pupil::chooseCategory(p.jishu(), category);
        pupil::reset(p.jishu());
        QList<Shown> texts;
        // A wrong answer (×, the memorise box), a time-up, then the whole test: CLEAR! or AGAIN!.
        pupil::next(p.jishu());
        pupil::answer(p.jishu(), false);
        texts += textsOf(&p.jishu());
        p.fx.clock.advance(10000);
        pupil::next(p.jishu());
        p.fx.clock.advance(7000);
        texts += textsOf(&p.jishu());
        p.fx.clock.advance(10000);
        pupil::answerEveryPromptRight(p.jishu(), p.fx.clock, 0, [&](int) { texts += textsOf(&p.jishu()); });
        pupil::next(p.jishu());
        texts += textsOf(&p.jishu());
        pupil::reset(p.jishu());
        pupil::runTestToEnd(p.jishu(), p.fx.clock);
        texts += textsOf(&p.jishu()) + boxesOf(p);
        QVERIFY(p.fx.dialogs.messages().size() >= 2);
        checkAll(texts);
    }
}

void TstWebFonts::registration()
{
    // Every letter of the registration window, and the self-study window's
    // mark box after each.
    QList<Shown> texts;
    for (int steps = 0; steps < 25; ++steps) {
        StartedProgram p;
        pupil::selfStudy(p.main());
        pupil::moveLetter(p.toroku(), steps);
        texts += textsOf(&p.toroku());
        pupil::registerLetter(p.toroku());
        texts += textsOf(&p.jishu());
    }
    checkAll(texts);
}

void TstWebFonts::questionBank()
{
    // Prompts and answers are drawn in the layouts' serif in both windows.
    const QString serif = drawnFamily(fontname::timesNewRoman);
    QList<Shown> texts;
    for (int category = 0; category < bank::categoryCount; ++category)
        for (int entry = 1; entry <= bank::entryCount; ++entry)
            if (bank::isNonEmpty(category, entry))
                texts << Shown{QStringLiteral("bank"), serif, bank::Mondai(category, entry)}
                      << Shown{QStringLiteral("bank"), serif, bank::Kaitou(category, entry)};
    for (const QString &t : bank::categoryNames() + bank::multipliers())
        texts << Shown{QStringLiteral("bank"), drawnFamily(fontname::msPGothic), t};
    for (int day = 1; day <= 31; ++day)
        texts << Shown{QStringLiteral("completion"), boxFamily(), completionMessage(day, 25, 3)};
    checkAll(texts);
}

void TstWebFonts::errorBoxes()
{
    const QStringList errors{errtext::overflow,
                             errtext::range,
                             errtext::divideByZero,
                             errtext::fileNotFound,
                             errtext::badFileName,
                             errtext::accessDenied,
                             errtext::ioError(112),
                             errtext::soundFileNotFound,
                             errtext::soundFileUnplayable,
                             errtext::noSoundDevice,
                             errtext::cueNotOpen,
                             errtext::cannotFocus,
                             errtext::notInteger(QStringLiteral("AGAIN!")),
                             errtext::userFolderUnusable(QStringLiteral("/norumito")),
                             errtext::unknown};
    QList<Shown> texts;
    for (const QString &e : errors)
        texts << Shown{QStringLiteral("error box"), boxFamily(), e + QLatin1Char('.')};
    checkAll(texts);
}

void TstWebFonts::qtJapaneseTexts()
{
    // The buttons of the boxes and the menu of the letter prompt's field, in
    // Qt's Japanese as the page installs it.
    QVERIFY(installQtJapanese());
    const QList<std::pair<const char *, const char *>> qtTexts{
        {"QPlatformTheme", "OK"}, {"QPlatformTheme", "Cancel"}, {"QLineEdit", "&Undo"},
        {"QLineEdit", "&Redo"},   {"QLineEdit", "Cu&t"},        {"QLineEdit", "&Copy"},
        {"QLineEdit", "&Paste"},  {"QLineEdit", "Delete"},      {"QLineEdit", "Select All"}};
    QList<Shown> texts;
    for (const auto &[context, source] : qtTexts) {
        texts << Shown{QString::fromLatin1(context), boxFamily(), QCoreApplication::translate(context, source)};
    }
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    checkAll(texts);
}

QTEST_MAIN(TstWebFonts)
#include "tst_webfonts.moc"
