/*
 * Turns the command line into one ProgramOptions value and supplies the texts for --help and
 * --version. Qt's own options are split off first and the rest go through QCommandLineParser; the
 * checks then run from wrong option to stray argument to --help and --version. Nothing is printed
 * here: the caller acts on the result.
 */
#include "shell/options.h"

#include <QCommandLineParser>

namespace {

const QString programName = QStringLiteral("norumito");

} // namespace

ProgramOptions parseOptions(const QStringList &args)
{
    ProgramOptions options;
    // Split before parsing, because the parser knows only the three options below and would refuse
    // -platform as unknown.
    options.qt = splitQtArguments(args);

    // --help has a text of its own (usageText), so it is an ordinary option
    // here rather than QCommandLineParser's generated help.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption userFolder(QStringLiteral("user-folder"));
    const QList<QCommandLineOption> known{help, version, userFolder};
    QCommandLineParser parser;
    parser.addOptions(known);
    // parse() takes the first entry for the program name and skips it, so one is put in front.
    // Unlike process(), it reports an error by returning false and does not end the program.
    const bool parsed = parser.parse(QStringList{programName} + options.qt.own);
    // Given as itself: "--user-folder=/tmp" is a wrong option, not the option.
    options.userFolder = parser.isSet(userFolder) && options.qt.own.contains(QStringLiteral("--user-folder"));

    // A wrong argument wins over --help: the usage then goes to standard error.
    if (!parsed) {
        options.action = ProgramOptions::Action::Usage;
        const QString refused = refusedArgument(known, options.qt.own);
        // The parser's own message stands in when no single argument could be named.
        options.problem = refused.isEmpty() ? parser.errorText() : QStringLiteral("unknown option: %1").arg(refused);
        return options;
    }
    // Tested before --help, so "--help abc" also ends as Usage, with "unexpected argument: abc".
    // Of several stray arguments the first is named.
    if (!parser.positionalArguments().isEmpty()) {
        options.action = ProgramOptions::Action::Usage;
        options.problem = QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return options;
    }
    // With both options given, --help wins. With neither, the action keeps its default, Run.
    if (parser.isSet(help))
        options.action = ProgramOptions::Action::Help;
    else if (parser.isSet(version))
        options.action = ProgramOptions::Action::Version;
    return options;
}

QString usageText()
{
    return QStringLiteral("usage: norumito [--user-folder]\n"
                          "       norumito --help | --version\n"
                          "\n"
                          "ノルミト変換: a unit-conversion drill for primary-school pupils.\n"
                          "小学生のための単位換算（ノルミト）の練習ソフトです。\n"
                          "\n"
                          "  --user-folder  work in this login's own folder, $XDG_DATA_HOME/norumito\n"
                          "                 (~/.local/share/norumito when XDG_DATA_HOME is not set);\n"
                          "                 it is made on first start with Data.txt holding \"Z\"\n"
                          "                 ログインごとのフォルダーで動きます（最初に Data.txt＝\"Z\" を作ります）\n"
                          "  -h, --help     show this text and exit\n"
                          "  --version      show the version and exit\n"
                          "\n"
                          "Qt's standard options are accepted as well, for example -platform offscreen\n"
                          "or -display :1.\n"
                          "\n"
                          "Without --user-folder the program works in the current folder, which must\n"
                          "hold Data.txt. The sounds MP0.wav, MP1.wav and MP2.wav are taken from the\n"
                          "working folder, or else from the installed share/norumito folder.\n");
}

QString versionText()
{
    return QStringLiteral("norumito %1\n").arg(QStringLiteral(NORUMITO_VERSION));
}
