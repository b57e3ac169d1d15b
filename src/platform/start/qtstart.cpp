#include "platform/start/qtstart.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtGlobal>

#include <array>

namespace {

struct QtOption
{
    const char *name;
    bool takesValue;
};

// The options QGuiApplication, QApplication and the X11 platform read from
// the command line (Qt's "Supported Command Line Options").
constexpr std::array<QtOption, 21> qtOptions{{
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"reverse", false},
    {"widgetcount", false},
    {"testability", false}, // X11
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"name", true},
    {"visual", true},
    {"nograb", false},
    {"dograb", false},
}};

// Options Qt also takes written as -option=value.
constexpr std::array<const char *, 3> qtOptionsWithEquals{{"style", "stylesheet", "qmljsdebugger"}};

} // namespace

QtArguments splitQtArguments(const QStringList &args)
{
    QtArguments split;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--")) {
            split.own += args.mid(i);
            break;
        }
        // Qt reads its options with one dash or two.
        QString word;
        if (arg.startsWith(QLatin1String("--")))
            word = arg.mid(2);
        else if (arg.startsWith(QLatin1Char('-')))
            word = arg.mid(1);
        bool isQt = false;
        if (!word.isEmpty()) {
            for (const QtOption &option : qtOptions) {
                if (word != QLatin1String(option.name))
                    continue;
                isQt = true;
                const QString value = option.takesValue && i + 1 < args.size() ? args.at(i + 1) : QString();
                if (option.takesValue && i + 1 < args.size())
                    ++i;
                if (word == QLatin1String("platform"))
                    split.platform = value;
                else if (word == QLatin1String("display"))
                    split.display = value;
                break;
            }
            for (const char *name : qtOptionsWithEquals)
                isQt = isQt || word.startsWith(QLatin1String(name) + QLatin1Char('='));
        }
        if (!isQt)
            split.own << arg;
    }
    return split;
}

bool installQtJapanese()
{
    // Japanese whatever the system's language: the whole program is.
    // From Qt's installed translations, or, in the browser build, which has
    // no installed files, from the copy the program carries as a resource.
    // The browser build goes to its copy at once: the search through the
    // installed folder's names for the locale finds nothing there and costs
    // a few milliseconds of the page's start on a slow device.
    auto *translator = new QTranslator(QCoreApplication::instance());
#ifdef Q_OS_WASM
    const bool installed = false;
#else
    const bool installed = translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                                            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
#endif
    if (!installed && !translator->load(QStringLiteral(":/translations/qtbase_ja.qm"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

namespace {

QtMessageHandler previousHandler = nullptr;

void dropRuntimeDirWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    // Qt hands back its default handler when none was installed before.
    previousHandler(type, context, message);
}

} // namespace

RuntimeDirWarningFilter::RuntimeDirWarningFilter()
{
    previousHandler = qInstallMessageHandler(dropRuntimeDirWarning);
}

RuntimeDirWarningFilter::~RuntimeDirWarningFilter()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

QString refusedArgument(const QList<QCommandLineOption> &options, const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOptions(options);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--"))
            break;
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
            continue;
        if (parser.parse({QStringLiteral("program"), arg}))
            continue;
        if (parser.unknownOptionNames().isEmpty()) {
            // An option that takes a value: with its value after it, or
            // given last without one (a missing value, not a wrong option).
            const bool last = i + 1 == args.size();
            if (last && !arg.contains(QLatin1Char('=')))
                continue;
            if (!last && parser.parse({QStringLiteral("program"), arg, args.at(i + 1)})) {
                ++i;
                continue;
            }
        }
        return arg;
    }
    return {};
}
