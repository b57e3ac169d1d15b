/*
 * Judges from environment variables whether a window can open, and filters one Qt warning through
 * a replaced message handler. The replaced handler is kept in one variable for the whole file, so
 * filters must not overlap: a second would make the handler call itself without end.
 */
#include "platform/display.h"

#include <QString>
#include <QtGlobal>

bool haveDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // A variable set to an empty string counts as not set.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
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
