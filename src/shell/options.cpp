#include "shell/options.h"

ProgramOptions parseOptions(const QStringList &args)
{
    ProgramOptions options;
    for (const QString &arg : args) {
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.action = ProgramOptions::Action::Help;
            return options;
        }
        if (arg == QLatin1String("--version")) {
            options.action = ProgramOptions::Action::Version;
            return options;
        }
        if (arg == QLatin1String("--user-folder")) {
            options.userFolder = true;
            continue;
        }
        options.action = ProgramOptions::Action::Usage;
        options.problem = arg.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option: %1").arg(arg)
                                                           : QStringLiteral("unexpected argument: %1").arg(arg);
        return options;
    }
    return options;
}

QString usageText()
{
    return QStringLiteral(
        "usage: norumito [--user-folder]\n"
        "       norumito --help | --version\n"
        "\n"
        "ノルミト変換: a unit-conversion drill for primary-school pupils.\n"
        "小学生のための単位換算（ノルミト）の練習ソフトです。\n"
        "\n"
        "  --user-folder  work in this login's own folder, $XDG_DATA_HOME/norumito\n"
        "                 (~/.local/share/norumito when XDG_DATA_HOME is not set);\n"
        "                 it is made on first start with Data.txt holding \"Z\"\n"
        "                 ログインごとのフォルダーで動きます（最初に Data.txt＝\"Z\" を作ります）\n"
        "  --help         show this text and exit\n"
        "  --version      show the version and exit\n"
        "\n"
        "Without --user-folder the program works in the current folder, which must\n"
        "hold Data.txt. The sounds MP0.wav, MP1.wav and MP2.wav are taken from the\n"
        "working folder, or else from the installed share/norumito folder.\n");
}

QString versionText()
{
    return QStringLiteral("norumito %1\n").arg(QStringLiteral(NORUMITO_VERSION));
}
