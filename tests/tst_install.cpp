/*
 * Tests what an installed copy has to get right: reading the command line, choosing and filling
 * the login's working folder, and finding the sounds. Table rows feed parseOptions,
 * splitQtArguments, prepareUserFolder and soundPath directly, while commandLine and
 * unreachableDisplay start the built program as a child process and judge its exit status, its
 * printed text and what it leaves in its home. The window tests run Application inside this
 * process on TestServices, then look at the boxes it recorded and at which windows are visible.
 * There, dataDir has to be copied from workDir before useUserFolder replaces workDir, or the
 * sounds are lost. HOME and XDG_DATA_HOME belong to the whole test process, so init saves them and
 * cleanup puts them back around each row.
 */
#include "windows/U_Jishu.h"
#include "windows/U_Main.h"
#include "windows/U_Toroku.h"
#include "platform/start/display.h"
#include "platform/error.h"
#include "platform/real_services.h"
#include "platform/sound/soundcue.h"
#include "shell/application.h"
#include "shell/options.h"
#include "shell/start/program.h"
#include "shell/userfolder.h"
#include "support/fakes.h"
#include "support/raised.h"
#include "support/soundfailures.h"

#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

// The installed copy's side of the program: the command line, the per-user
// working folder and where the sounds are found.
class TstInstall : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void options_data();
    void options();
    void qtArguments_data();
    void qtArguments();
    void commandLine_data();
    void commandLine();
    void unreachableDisplay_data();
    void unreachableDisplay();
    void qtTextsInJapanese();

    void userFolderPath_data();
    void userFolderPath();
    void preparingTheFolder_data();
    void preparingTheFolder();
    void folderThatCannotBeMadeGivesBoxAndProgramRuns();
    void noHomeGivesBoxAndProgramRuns_data();
    void noHomeGivesBoxAndProgramRuns();
    void registrationStaysInTheLoginsFolder();

    void soundLookup_data();
    void soundLookup();

private:
    QByteArray m_home;
    QByteArray m_xdgDataHome;
    // Kept apart from m_xdgDataHome because qgetenv gives an empty array both for a variable that
    // is not set and for one set to nothing.
    bool m_hadXdgDataHome = false;
};

namespace {

// Returns the text "<missing>" when the file cannot be opened, so a comparison can tell a file
// that is not there from an empty one. The dataAfter column of preparingTheFolder_data relies on
// this.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the whole content. A failed or short write ends the test program through qFatal,
// because checks on a half-made setup would mean nothing. The file is closed when f goes out of
// scope, so the bytes are written out before the caller goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Uses the effective user id, which is the one file permissions are checked against. Root passes
// over those permissions, so a folder marked read-only would not stop it.
bool isRoot()
{
#if defined(Q_OS_UNIX)
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// Starts the built program in `home`, an empty home and working folder, with
// no display, Qt platform or XDG_DATA_HOME of this machine's: only what
// `extra` sets.
void startInEmptyHome(QProcess &program, const QTemporaryDir &home, const QStringList &args,
                      const QProcessEnvironment &extra = {})
{
    // The order matters: the machine's variables are the base, the four that could supply a
    // display, platform or data folder are taken out, and `extra` may then put some of them back.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(extra);
    // Set after `extra`, so the home given here wins even if `extra` carried a HOME of its own.
    env.insert(QStringLiteral("HOME"), home.path());
    program.setProcessEnvironment(env);
    // Home and working folder are the same directory, so one listing of it shows whatever the
    // program made in either place.
    program.setWorkingDirectory(home.path());
    // Returns without waiting for the program; the caller waits for the end before it reads the
    // status and the output.
    program.start(QStringLiteral(NORUMITO_PROGRAM), args);
}

} // namespace

// Every test sets HOME and XDG_DATA_HOME as it needs; put them back after it.
void TstInstall::init()
{
    // Qt Test calls this before each row of a table as well as before each plain test.
    m_home = qgetenv("HOME");
    m_hadXdgDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_xdgDataHome = qgetenv("XDG_DATA_HOME");
}

void TstInstall::cleanup()
{
    // Runs after a failed or skipped test too, so a check that returns early does not leave its
    // folders in the environment of the next one.
    qputenv("HOME", m_home);
    if (m_hadXdgDataHome)
        qputenv("XDG_DATA_HOME", m_xdgDataHome);
    else
        qunsetenv("XDG_DATA_HOME");
}

// ---- the command line -------------------------------------------------------

void TstInstall::options_data()
{
    QTest::addColumn<QStringList>("args");
    // The enum travels as an int, which Qt Test can store and print without the type being made
    // known to it.
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("userFolder");
    QTest::addColumn<QString>("problem");

    using A = ProgramOptions::Action;
    QTest::newRow("no option: current folder") << QStringList{} << int(A::Run) << false << QString();
    QTest::newRow("--user-folder") << QStringList{"--user-folder"} << int(A::Run) << true << QString();
    // Repeating the option is harmless: the flag is simply on, and no problem is reported.
    QTest::newRow("--user-folder twice") << QStringList{"--user-folder", "--user-folder"} << int(A::Run) << true
                                         << QString();
    QTest::newRow("--help") << QStringList{"--help"} << int(A::Help) << false << QString();
    QTest::newRow("-h") << QStringList{"-h"} << int(A::Help) << false << QString();
    QTest::newRow("--version") << QStringList{"--version"} << int(A::Version) << false << QString();
    // The flag read before --help stays true although the action is Help, so a caller has to look
    // at the action first.
    QTest::newRow("--help after --user-folder")
        << QStringList{"--user-folder", "--help"} << int(A::Help) << true << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << int(A::Usage) << false
                                    << QStringLiteral("unknown option: --bogus");
    QTest::newRow("option with a value") << QStringList{"--user-folder=/tmp"} << int(A::Usage) << false
                                         << QStringLiteral("unknown option: --user-folder=/tmp");
    QTest::newRow("single-dash spelling")
        << QStringList{"-user-folder"} << int(A::Usage) << false << QStringLiteral("unknown option: -user-folder");
    QTest::newRow("a folder name") << QStringList{"somewhere"} << int(A::Usage) << false
                                   << QStringLiteral("unexpected argument: somewhere");
    // The first wrong word settles the result. A --help after it does not turn Usage back into
    // Help, and the problem names the first word.
    QTest::newRow("wrong option before --help")
        << QStringList{"--bogus", "--help"} << int(A::Usage) << false << QStringLiteral("unknown option: --bogus");
    // userFolder is already true when -x is refused, so it may be set in a Usage result as well.
    QTest::newRow("wrong option after --user-folder")
        << QStringList{"--user-folder", "-x"} << int(A::Usage) << true << QStringLiteral("unknown option: -x");
    // Qt's own options are left to the application object, as in any Qt program.
    QTest::newRow("Qt's -platform") << QStringList{"-platform", "offscreen"} << int(A::Run) << false << QString();
    // The value has to go with its option. If "offscreen" were left behind, it would be refused as
    // an unexpected argument before --version counted.
    QTest::newRow("Qt's --platform before --version")
        << QStringList{"--platform", "offscreen", "--version"} << int(A::Version) << false << QString();
    QTest::newRow("Qt's options around --user-folder")
        << QStringList{"-style", "fusion", "--user-folder", "-reverse"} << int(A::Run) << true << QString();
    // With "=" the value is inside the same word, so the next word is not swallowed and --help is
    // still read.
    QTest::newRow("Qt's option written with =")
        << QStringList{"-qmljsdebugger=port:1234", "--help"} << int(A::Help) << false << QString();
    // The misspelt word is refused before "offscreen" is looked at, so the problem names the
    // option and not its value.
    QTest::newRow("Qt's option misspelt") << QStringList{"-platfrom", "offscreen"} << int(A::Usage) << false
                                          << QStringLiteral("unknown option: -platfrom");
    // After "--" a word is no longer an option even if it looks like one. The program takes no
    // plain arguments, so the word is reported as unexpected and userFolder stays false.
    QTest::newRow("an option after --") << QStringList{"--", "--user-folder"} << int(A::Usage) << false
                                        << QStringLiteral("unexpected argument: --user-folder");
}

void TstInstall::options()
{
    QFETCH(QStringList, args);
    QFETCH(int, action);
    QFETCH(bool, userFolder);
    QFETCH(QString, problem);
    // The list holds the arguments without the program's name, as the empty list in the first row
    // shows.
    const ProgramOptions o = parseOptions(args);
    QCOMPARE(int(o.action), action);
    QCOMPARE(o.userFolder, userFolder);
    QCOMPARE(o.problem, problem);
}

void TstInstall::qtArguments_data()
{
    QTest::addColumn<QStringList>("args");
    // What is left for the program after Qt's options and their values are taken out, in the order
    // given.
    QTest::addColumn<QStringList>("own");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");

    QTest::newRow("none") << QStringList{} << QStringList{} << QString() << QString();
    // Two words go out as a pair: "offscreen" becomes the platform and own keeps just
    // "--user-folder".
    QTest::newRow("-platform and its value") << QStringList{"-platform", "offscreen", "--user-folder"}
                                             << QStringList{"--user-folder"} << "offscreen" << QString();
    QTest::newRow("--platform with two dashes")
        << QStringList{"--version", "--platform", "xcb"} << QStringList{"--version"} << "xcb" << QString();
    QTest::newRow("-display") << QStringList{"-display", ":3", "--help"} << QStringList{"--help"} << QString() << ":3";
    // The trailing "x" shows that these options take one word each: if -nograb took a value, own
    // would come out empty.
    QTest::newRow("options without a value")
        << QStringList{"-reverse", "-widgetcount", "-nograb", "x"} << QStringList{"x"} << QString() << QString();
    QTest::newRow("options written with =")
        << QStringList{"-style=fusion", "-stylesheet=a.qss", "-qmljsdebugger=port:1"} << QStringList{} << QString()
        << QString();
    // An option at the end with nothing after it is still removed from own, and the platform stays
    // empty; the split must not read past the end of the list.
    QTest::newRow("-platform given last, without its value")
        << QStringList{"--user-folder", "-platform"} << QStringList{"--user-folder"} << QString() << QString();
    // The name has to match as a whole, so "-platformx" is not -platform with something added.
    // "-display=:3" stays in own as well, unlike "-style=fusion" in the row above, and sets no
    // display.
    QTest::newRow("a longer word is not Qt's") << QStringList{"-platformx", "-display=:3"}
                                               << QStringList{"-platformx", "-display=:3"} << QString() << QString();
    // The "--" itself is kept in own, so whoever reads own next can still see where the options
    // end.
    QTest::newRow("after --, nothing is Qt's") << QStringList{"--", "-platform", "offscreen"}
                                               << QStringList{"--", "-platform", "offscreen"} << QString() << QString();
    // -title takes the next word whatever it looks like. Here that word is --user-folder, so own
    // is empty and the per-user folder is not asked for.
    QTest::newRow("a value is not read as an option")
        << QStringList{"-title", "--user-folder"} << QStringList{} << QString() << QString();
}

void TstInstall::qtArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, own);
    QFETCH(QString, platform);
    QFETCH(QString, display);
    const QtArguments split = splitQtArguments(args);
    QCOMPARE(split.own, own);
    QCOMPARE(split.platform, platform);
    QCOMPARE(split.display, display);
}

// The built program itself, with no display at all: --help and --version work
// without one, a wrong option is refused before anything else.
void TstInstall::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    // 0 for a run that printed what was asked, 2 for a refused command line, 1 for a start that
    // failed for want of a display.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString usage = QStringLiteral("usage: norumito [--user-folder]\n");
    // The line end is part of the expected text, so a longer version number that merely begins
    // with the right one does not pass the startsWith check.
    const QString version = QStringLiteral("norumito %1\n").arg(QStringLiteral(NORUMITO_EXPECTED_VERSION));
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << QString();
    QTest::newRow("--user-folder --version") << QStringList{"--user-folder", "--version"} << 0 << version << QString();
    // A refusal goes to the error stream: the problem, an empty line, then the usage text.
    // Standard output stays empty.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QString()
                                    << QStringLiteral("norumito: unknown option: --bogus\n\n") + usage;
    QTest::newRow("unexpected argument") << QStringList{"Data.txt"} << 2 << QString()
                                         << QStringLiteral("norumito: unexpected argument: Data.txt\n\n") + usage;
    QTest::newRow("Qt's -platform before --version")
        << QStringList{"-platform", "offscreen", "--version"} << 0 << version << QString();
    // A display is named here but never needed: --help is answered before anything tries to reach
    // it.
    QTest::newRow("Qt's options before --help")
        << QStringList{"-display", ":1", "-style", "fusion", "--help"} << 0 << usage << QString();
    QTest::newRow("Qt's option misspelt") << QStringList{"-platfrom", "offscreen"} << 2 << QString()
                                          << QStringLiteral("norumito: unknown option: -platfrom\n\n") + usage;
#if !defined(Q_OS_WIN)
    // Windows always has its desktop to open a window on.
    QTest::newRow("no option, no display")
        << QStringList{} << 1 << QString() << QStringLiteral("norumito: no display found");
    // Just the beginning of the message is given, without a line end, so its further wording may
    // change without touching this row.
    QTest::newRow("--user-folder, no display")
        << QStringList{"--user-folder"} << 1 << QString() << QStringLiteral("norumito: no display found");
#endif
}

void TstInstall::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess program;
    startInEmptyHome(program, home, args);
    // The limit makes a program that hangs, for example on a window it managed to open, fail the
    // test instead of stopping the run.
    QVERIFY(program.waitForFinished(60000));
    // Checked before the status, because an exit code means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);

    QString gotOut = QString::fromUtf8(program.readAllStandardOutput());
    QString gotErr = QString::fromUtf8(program.readAllStandardError());
#if defined(Q_OS_WIN)
    // Windows programs end their printed lines with CR LF.
    gotOut.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    gotErr.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    // The whole first lines as given; the usage text goes on after them.
    if (out.isEmpty())
        QCOMPARE(gotOut, QString());
    else
        QVERIFY2(gotOut.startsWith(out), qPrintable(gotOut));
    // An empty expectation asks for a silent stream. It needs its own branch because startsWith is
    // true for an empty text and would let anything pass.
    if (err.isEmpty())
        QCOMPARE(gotErr, QString());
    else
        QVERIFY2(gotErr.startsWith(err), qPrintable(gotErr));
    // None of these runs makes a folder.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

namespace {

// An X display number nobody runs.
const QString missingDisplay = QStringLiteral(":4711");

} // namespace

void TstInstall::unreachableDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("displayVariable"); // DISPLAY; empty: not set
    QTest::addColumn<QString>("platformVariable"); // QT_QPA_PLATFORM; empty: not set

    QTest::newRow("DISPLAY that does not answer") << QStringList{} << missingDisplay << QString();
    // Asks for the per-user folder as well, so the empty home checked at the end shows that the
    // display is tried before the folder is made.
    QTest::newRow("with --user-folder, as the menu starts it")
        << QStringList{"--user-folder"} << missingDisplay << QString();
    QTest::newRow("xcb chosen by QT_QPA_PLATFORM") << QStringList{} << missingDisplay << QStringLiteral("xcb");
    // DISPLAY is not set in this row, so the name in the message can only have come from the
    // argument.
    QTest::newRow("Qt's -display names it") << QStringList{"-display", missingDisplay} << QString() << QString();
    // The variable asks for offscreen, which needs no display, and the argument asks for xcb. That
    // the start fails shows the argument wins over QT_QPA_PLATFORM.
    QTest::newRow("Qt's -platform xcb") << QStringList{"-platform", "xcb", "--user-folder"} << missingDisplay
                                        << QStringLiteral("offscreen");
}

// A display that is named but does not answer (a stale DISPLAY over a remote
// login, or sudo without the X authority): one line and status 1, where Qt
// alone would abort; and the per-user folder is not made.
void TstInstall::unreachableDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(QString, displayVariable);
    QFETCH(QString, platformVariable);
#if defined(Q_OS_WIN)
    QSKIP("an X display is Linux's");
#endif
    // mid(1) drops the colon, so ":4711" gives /tmp/.X11-unix/X4711, the socket a local X server
    // with that number would listen on. If it exists, the failure this test waits for might not
    // come.
    if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(missingDisplay.mid(1))))
        QSKIP("the display that should not exist is there");

    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess program;
    // Starts out empty, so `extra` carries just what the row sets; startInEmptyHome has already
    // removed the machine's own values.
    QProcessEnvironment env;
    if (!displayVariable.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), displayVariable);
    if (!platformVariable.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platformVariable);
    startInEmptyHome(program, home, args, env);
    QVERIFY(program.waitForFinished(60000));
    // An abort inside Qt would show here as a crash exit, before the status is compared.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), QString());
    // The whole error stream is compared, not just its start, so a message from Qt printed beside
    // the program's own line would fail too.
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             QStringLiteral("norumito: the display %1 cannot be reached (it is not running, "
                            "or this login may not use it)\n")
                 .arg(missingDisplay));
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// The program's application object speaks Japanese in Qt's own texts too: the
// letter prompt's buttons read OK and キャンセル, not Cancel.
void TstInstall::qtTextsInJapanese()
{
    // The application object already exists, made by QTEST_MAIN; this call gives it the name, the
    // quitting rule and the language checked below.
    prepareApplication();
    QCOMPARE(QApplication::applicationName(), QStringLiteral("ノルミト変換"));
    // With this off, Qt does not end the event loop when the last visible window closes, so hiding
    // one window before showing another cannot end the program.
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    const auto box
        = makeInputBox(QStringLiteral("ノルミト変換"), QStringLiteral("生徒の文字"), QStringLiteral("Z"), nullptr);
    QStringList buttons;
    // Button texts may hold "&" to mark the shortcut letter, which is not part of the word to
    // compare.
    for (const QPushButton *button : box->findChildren<QPushButton *>())
        buttons << button->text().remove(QLatin1Char('&'));
    // The order of a dialog's buttons depends on the platform's style, so they are sorted; Latin
    // letters come before katakana, which puts OK first.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("キャンセル")}));
}

// ---- the per-user folder ----------------------------------------------------

void TstInstall::userFolderPath_data()
{
    // Null and empty are different rows: null removes the variable, empty sets it to nothing. Both
    // must lead to the folder under HOME.
    QTest::addColumn<QString>("xdgDataHome"); // null: not set
    QTest::addColumn<QString>("expected"); // relative to the test's folder
    QTest::newRow("XDG_DATA_HOME not set") << QString() << QStringLiteral("home/.local/share/norumito");
    QTest::newRow("XDG_DATA_HOME empty") << QStringLiteral("") << QStringLiteral("home/.local/share/norumito");
    // "@" stands for the temporary folder, whose name is known only once the test runs: "@/xdg"
    // becomes <folder>/xdg, and the result must be <folder>/xdg/norumito.
    QTest::newRow("XDG_DATA_HOME set") << QStringLiteral("@/xdg") << QStringLiteral("xdg/norumito");
    // A relative XDG_DATA_HOME is not valid and is passed over.
    QTest::newRow("XDG_DATA_HOME relative") << QStringLiteral("xdg") << QStringLiteral("home/.local/share/norumito");
}

void TstInstall::userFolderPath()
{
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The "home" folder is never created: working out the path must not depend on its being there.
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toLocal8Bit());
    if (xdgDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgDataHome.replace(QStringLiteral("@"), dir.path()).toLocal8Bit());
#if defined(Q_OS_WIN)
    // On Windows each login's folder is in its local application data,
    // whatever HOME and XDG_DATA_HOME say.
    Q_UNUSED(expected);
    QCOMPARE(::userFolderPath(),
             QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA")) + QStringLiteral("/norumito"));
#else
    // The leading :: is needed. Inside the class the plain name means this test slot, which hides
    // the function under test.
    QCOMPARE(::userFolderPath(), dir.filePath(expected));
#endif
}

void TstInstall::preparingTheFolder_data()
{
    QTest::addColumn<QString>("folder"); // relative to the test's folder
    // A marker is used instead of an empty value because an empty Data.txt is a case of its own,
    // which must be kept as it is.
    QTest::addColumn<QByteArray>("dataBefore"); // "<none>": no Data.txt
    QTest::addColumn<QByteArray>("dataAfter"); // "<missing>": still none
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("needsNonRoot");

    QTest::newRow("first start: folder and parents made")
        << QStringLiteral("a/b/norumito") << QByteArray("<none>") << QByteArray("Z") << true << false;
    // "Z" is written only where Data.txt is absent; the three rows after this one show that an
    // existing file keeps its exact bytes, line end and emptiness included.
    QTest::newRow("folder there, no Data.txt")
        << QStringLiteral("there") << QByteArray("<none>") << QByteArray("Z") << true << false;
    QTest::newRow("registered letter kept")
        << QStringLiteral("there") << QByteArray("C") << QByteArray("C") << true << false;
    QTest::newRow("marker with line end kept")
        << QStringLiteral("there") << QByteArray("Z\r\n") << QByteArray("Z\r\n") << true << false;
    QTest::newRow("empty Data.txt kept") << QStringLiteral("there") << QByteArray("") << QByteArray("") << true
                                         << false;
    // "file" is an ordinary file, so no folder can be made below it, whoever runs the test.
    QTest::newRow("a file where a parent folder belongs")
        << QStringLiteral("file/norumito") << QByteArray("<none>") << QByteArray("<missing>") << false << false;
    // This folder exists already, so making it is no trouble; it is creating Data.txt inside it
    // that fails.
    QTest::newRow("folder that cannot be written")
        << QStringLiteral("readonly/norumito") << QByteArray("<none>") << QByteArray("<missing>") << false << true;
}

void TstInstall::preparingTheFolder()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, dataBefore);
    QFETCH(QByteArray, dataAfter);
    QFETCH(bool, ok);
    QFETCH(bool, needsNonRoot);
    // Without this the row would fail for root, for whom Data.txt would be created in spite of the
    // permissions.
    if (needsNonRoot && isRoot())
        QSKIP("root may write into any folder");
#if defined(Q_OS_WIN)
    if (needsNonRoot)
        QSKIP("on Windows a folder's read-only mark does not keep files out of it");
#endif

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file and both folders are set up for every row, whichever of them the row goes on to
    // use.
    writeAll(dir.filePath(QStringLiteral("file")), "not a folder");
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("there")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("readonly/norumito")));
    // Read and execute without write: the folder can be entered and listed, but no file can be
    // created in it. This has to follow mkpath, which makes the folder writable.
    QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("readonly/norumito")),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString path = dir.filePath(folder);
    const QString data = QDir(path).filePath(QStringLiteral("Data.txt"));
    if (dataBefore != "<none>")
        writeAll(data, dataBefore);

    // An empty result means success; otherwise it is the text to show the user.
    const QString problem = prepareUserFolder(path);
    // Write permission comes back before any check, because a failing QCOMPARE leaves the function
    // at once and QTemporaryDir still has to clear the folder away.
    QFile::setPermissions(dir.filePath(QStringLiteral("readonly/norumito")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (ok) {
        QCOMPARE(problem, QString());
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QVERIFY(!problem.isEmpty());
        // The message shows the path in the system's own spelling, with backslashes on Windows, so
        // the expected text is converted the same way.
        QVERIFY2(problem.contains(QDir::toNativeSeparators(path)), qPrintable(problem));
    }
    // Compared in the failing rows too, where "<missing>" shows that no Data.txt was left behind.
    QCOMPARE(readAll(data), dataAfter);
}

// The program in a folder that cannot be made: the box names it, then the
// windows come up as with a missing Data.txt, and 自習 reports the file.
void TstInstall::folderThatCannotBeMadeGivesBoxAndProgramRuns()
{
#if defined(Q_OS_WIN)
    QSKIP("the login's folder on Windows is the system's own local application data, which a test cannot move");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    writeAll(dir.filePath(QStringLiteral("file")), "not a folder");
    // The path is absolute and therefore accepted, but it names an ordinary file, so file/norumito
    // below it cannot be made.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("file")).toLocal8Bit());
    const QString folder = dir.filePath(QStringLiteral("file/norumito"));

    TestServices fx;
    // Has to come before useUserFolder, which points workDir at the login's folder; afterwards the
    // place of the sounds would be forgotten.
    fx.services().dataDir = fx.services().workDir; // the sounds, as installed
    useUserFolder(fx.services());
    // The working folder is switched even though it could not be made. The program goes on with it
    // and finds no Data.txt there.
    QCOMPARE(fx.services().workDir, folder);
    QCOMPARE(fx.dialogs.boxes.size(), std::size_t(1));
    QCOMPARE(fx.dialogs.boxes.front().kind, Box::Error);
    QCOMPARE(fx.dialogs.boxes.front().caption, QStringLiteral("ノルミト変換"));
    QVERIFY2(fx.dialogs.boxes.front().text.contains(QDir::toNativeSeparators(folder)),
             qPrintable(fx.dialogs.boxes.front().text));

    Application app(fx.services());
    app.start();
    QVERIFY(app.F_Main->isVisible());
    QCOMPARE(fx.dialogs.boxes.size(), std::size_t(1)); // the sounds were found
    QCOMPARE(fx.audio.openFiles().size(), 3);

    QTest::mouseClick(app.F_Main->BtnJishu, Qt::LeftButton);
    // The count runs on from before: one error from useUserFolder and one from this click.
    QCOMPARE(fx.dialogs.errors().size(), 2);
    QVERIFY(app.F_Main->isVisible());
    QVERIFY(!app.F_Toroku->isVisible());
    QVERIFY(!app.F_Jishu->isVisible());
    // The click must not create the folder either.
    QVERIFY(!QFileInfo::exists(folder));
}

void TstInstall::noHomeGivesBoxAndProgramRuns_data()
{
    QTest::addColumn<QString>("home"); // null: not set
    QTest::addColumn<QString>("xdgDataHome"); // null: not set; "@" stands for the test's folder
    QTest::addColumn<QString>("folder"); // the working folder then; "@" as above
    QTest::addColumn<bool>("box");

    // With no HOME the part before "/.local" is empty, so the working folder is a path directly
    // under the root, with a single slash. It is set as workDir but not created.
    QTest::newRow("neither set") << QString() << QString() << QStringLiteral("/.local/share/norumito") << true;
    QTest::newRow("HOME empty, XDG_DATA_HOME relative")
        << QStringLiteral("") << QStringLiteral("xdg") << QStringLiteral("/.local/share/norumito") << true;
    QTest::newRow("HOME not set, XDG_DATA_HOME set")
        << QString() << QStringLiteral("@/xdg") << QStringLiteral("@/xdg/norumito") << false;
}

// A login without HOME (a service, a stripped environment): the box says that
// HOME and XDG_DATA_HOME are not set rather than naming a path under the root
// ("//.local/share/norumito"), nothing is made there, and the windows come up
// as in a working folder without Data.txt. An XDG_DATA_HOME alone still serves.
void TstInstall::noHomeGivesBoxAndProgramRuns()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
    QSKIP("Windows and macOS find the login's folder without HOME");
#endif
    QFETCH(QString, home);
    QFETCH(QString, xdgDataHome);
    QFETCH(QString, folder);
    QFETCH(bool, box);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A null value removes the variable and an empty one sets it to nothing; the rows expect the
    // same box for both.
    if (home.isNull())
        qunsetenv("HOME");
    else
        qputenv("HOME", home.toLocal8Bit());
    if (xdgDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdgDataHome.replace(QStringLiteral("@"), dir.path()).toLocal8Bit());
    folder.replace(QStringLiteral("@"), dir.path());
    // Noted before useUserFolder runs, so a folder that this machine already had is not taken for
    // one made by the test.
    const bool madeBefore = QFileInfo::exists(QStringLiteral("/.local/share/norumito"));

    TestServices fx;
    fx.services().dataDir = fx.services().workDir; // the sounds, as installed
    useUserFolder(fx.services());
    QCOMPARE(fx.services().workDir, folder);
    // XDG_DATA_HOME alone is enough: the folder is made with its "Z" and no box appears. The
    // checks further down are for the rows with a box.
    if (!box) {
        QVERIFY(fx.dialogs.boxes.empty());
        QCOMPARE(readAll(QDir(folder).filePath(QStringLiteral("Data.txt"))), QByteArray("Z"));
        return;
    }
    QCOMPARE(fx.dialogs.boxes.size(), std::size_t(1));
    QCOMPARE(fx.dialogs.boxes.front().kind, Box::Error);
    QCOMPARE(fx.dialogs.boxes.front().caption, QStringLiteral("ノルミト変換"));
    // The text is compared as a whole, which also rules out a path slipping into it.
    QCOMPARE(fx.dialogs.boxes.front().text,
             QStringLiteral("HOME も XDG_DATA_HOME も設定されていないため、作業フォルダーを決められません。"
                            "このままでは登録（Data.txt）が使えません。"));
    // Nothing is made under the root, even by root, who could.
    if (!madeBefore)
        QVERIFY(!QFileInfo::exists(QStringLiteral("/.local/share/norumito")));

    Application app(fx.services());
    app.start();
    QVERIFY(app.F_Main->isVisible());
    QCOMPARE(fx.dialogs.boxes.size(), std::size_t(1)); // the sounds were found
}

// A fresh login: the folder appears with "Z", the registration window opens on
// 自習, the letter is written into the login's folder and is still there, and
// leads straight to the self-study window, on the next start.
void TstInstall::registrationStaysInTheLoginsFolder()
{
#if defined(Q_OS_WIN)
    QSKIP("the login's folder on Windows is the system's own local application data, which a test cannot "
          "move; the installer check registers there");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", dir.path().toLocal8Bit());
    const QString folder = dir.filePath(QStringLiteral(".local/share/norumito"));
    const QString data = QDir(folder).filePath(QStringLiteral("Data.txt"));

    {
        // The first start has a block of its own, so its windows and services are gone before the
        // second begins and the letter can only be carried over by Data.txt.
        TestServices fx;
        const QString sounds = fx.services().workDir;
        fx.services().dataDir = sounds;
        useUserFolder(fx.services());
        QCOMPARE(fx.services().workDir, folder);
        QCOMPARE(readAll(data), QByteArray("Z"));
        // The sounds stay where they are installed: nothing is copied.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Data.txt")});

        Application app(fx.services());
        app.start();
        QVERIFY(fx.dialogs.boxes.empty());
        // Data.txt holds "Z", so the button opens F_Toroku rather than F_Jishu.
        QTest::mouseClick(app.F_Main->BtnJishu, Qt::LeftButton);
        QVERIFY(app.F_Toroku->isVisible());
        // One click does both: it writes "A" over the "Z", with no line end, and goes on to
        // F_Jishu without a box.
        QTest::mouseClick(app.F_Toroku->Btn1, Qt::LeftButton);
        QVERIFY(app.F_Jishu->isVisible());
        QVERIFY(fx.dialogs.boxes.empty());
        QCOMPARE(readAll(data), QByteArray("A"));
    }
    {
        // These services are new and know nothing of the first start. useUserFolder finds the
        // folder again through HOME and must leave the "A" alone.
        TestServices fx;
        fx.services().dataDir = fx.services().workDir;
        useUserFolder(fx.services());
        QCOMPARE(readAll(data), QByteArray("A"));
        Application app(fx.services());
        app.start();
        // The same click as in the first start now skips F_Toroku, because Data.txt holds a letter
        // instead of "Z".
        QTest::mouseClick(app.F_Main->BtnJishu, Qt::LeftButton);
        QVERIFY(app.F_Jishu->isVisible());
        QVERIFY(!app.F_Toroku->isVisible());
        QVERIFY(fx.dialogs.boxes.empty());
    }
}

// ---- where a sound file is found --------------------------------------------

void TstInstall::soundLookup_data()
{
    QTest::addColumn<QString>("inWorkDir"); // "", "good", "broken", "folder", "pipe", "link to good", "link to pipe"
    QTest::addColumn<QString>("inDataDir"); // "", "good", or "no folder"
    QTest::addColumn<QString>("opensFrom"); // "work", "data", or "" when it fails
    // Null when the sound opens. soundLookup tests it with isNull to decide whether play must work
    // or raise an error.
    QTest::addColumn<QString>("error");

    QTest::newRow("working folder only") << "good"
                                         << ""
                                         << "work" << QString();
    // The installed folder is asked only when the working folder has nothing by that name.
    QTest::newRow("installed folder only") << ""
                                           << "good"
                                           << "data" << QString();
    QTest::newRow("both: the working folder's wins") << "good"
                                                     << "good"
                                                     << "work" << QString();
    // The choice goes by whether the name is there, not by whether it can be played: the broken
    // file is chosen, opening it fails, and the good one in the installed folder is not tried.
    QTest::newRow("school's broken file is not passed over") << "broken"
                                                             << "good"
                                                             << "" << mediaerror::badFile;
    // Never opened, so that nothing waits for a writer; not passed over either.
    QTest::newRow("named pipe in the working folder") << "pipe"
                                                      << "good"
                                                      << "" << mediaerror::fileNotFound;
    // The name exists, so the working folder's entry is chosen, but it is not a file and counts as
    // not found.
    QTest::newRow("folder in the working folder") << "folder"
                                                  << "good"
                                                  << "" << mediaerror::fileNotFound;
    // A link is what it points to.
    QTest::newRow("link to a sound") << "link to good"
                                     << ""
                                     << "work" << QString();
    // The link is followed before the kind of file is judged, so this ends like the pipe itself:
    // refused without being opened.
    QTest::newRow("link to a named pipe") << "link to pipe"
                                          << ""
                                          << "" << mediaerror::fileNotFound;
    QTest::newRow("in neither") << ""
                                << ""
                                << "" << mediaerror::fileNotFound;
    QTest::newRow("no installed folder") << ""
                                         << "no folder"
                                         << "" << mediaerror::fileNotFound;
}

void TstInstall::soundLookup()
{
    QFETCH(QString, inWorkDir);
    QFETCH(QString, inDataDir);
    QFETCH(QString, opensFrom);
    QFETCH(QString, error);

#if !defined(Q_OS_UNIX)
    // The skip comes before any setup, so no half-built row is tested on systems without mkfifo.
    if (inWorkDir.contains(QLatin1String("pipe")) || inWorkDir.startsWith(QLatin1String("link")))
        QSKIP("named pipes and symbolic links are Unix's");
#endif
    TestServices fx;
    const QByteArray good = fx.readFile(QStringLiteral("MP1.wav"));
    QTemporaryDir work, data, elsewhere;
    QVERIFY(work.isValid() && data.isValid() && elsewhere.isValid());
    // A reference, so the folders set below are the ones soundPath and the cue see.
    Services &s = fx.services();
    s.workDir = work.path();
    // A null dataDir means there is no installed folder at all; an empty cell in the table means a
    // folder that exists but holds no sound.
    s.dataDir = inDataDir == QLatin1String("no folder") ? QString() : data.path();
    if (inWorkDir == QLatin1String("good"))
        writeAll(work.filePath(QStringLiteral("MP1.wav")), good);
    else if (inWorkDir == QLatin1String("broken"))
        writeAll(work.filePath(QStringLiteral("MP1.wav")), "RIFF, but not a sound");
    else if (inWorkDir == QLatin1String("folder"))
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("MP1.wav")));
#if defined(Q_OS_UNIX)
    // mkfifo wants the name as bytes in the file system's encoding, which encodeName supplies. It
    // gives 0 on success.
    const auto makePipe = [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; };
    if (inWorkDir == QLatin1String("pipe"))
        QVERIFY(makePipe(work.filePath(QStringLiteral("MP1.wav"))));
    if (inWorkDir.startsWith(QLatin1String("link to "))) {
        // The target lies in a third folder under another name, so it can be reached through the
        // link and not by either lookup.
        const QString target = elsewhere.filePath(QStringLiteral("target"));
        if (inWorkDir.endsWith(QLatin1String("good")))
            writeAll(target, good);
        else
            QVERIFY(makePipe(target));
        QVERIFY(QFile::link(target, work.filePath(QStringLiteral("MP1.wav"))));
    }
#endif
    if (inDataDir == QLatin1String("good"))
        writeAll(data.filePath(QStringLiteral("MP1.wav")), good);

    // In the rows that fail, the path must still be the working folder's. When neither folder has
    // the sound, soundPath answers with the working folder's path, not the installed one's.
    const QString expectedPath = opensFrom == QLatin1String("data") ? data.filePath(QStringLiteral("MP1.wav"))
                                                                    : work.filePath(QStringLiteral("MP1.wav"));
    QCOMPARE(s.soundPath(QStringLiteral("MP1.wav")), expectedPath);

    SoundCue cue(s);
    // errorOf gives back the message of the error raised by the call, or an empty text if there
    // was none.
    QCOMPARE(errorOf([&] { cue.open(QStringLiteral("MP1.wav")); }), error);
    // An open cue plays; one that could not be opened says so.
    QCOMPARE(errorOf([&] { cue.play(); }), error.isNull() ? QString() : QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません"));
    // Data.txt is never looked for in the installed folder.
    writeAll(data.filePath(QStringLiteral("Data.txt")), "C");
    // The working folder has no Data.txt here and the installed one has just been given one. Where
    // a sound would be taken from there, pathOf must still name the working folder.
    QCOMPARE(s.pathOf(QStringLiteral("Data.txt")), work.filePath(QStringLiteral("Data.txt")));
}

// Makes the application object that the window tests need and runs the slots. The moc output is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstInstall)
#include "tst_install.moc"
