#include "platform/guard.h"

#include "platform/error.h"

#include <exception>

void runGuarded(Services &services, const std::function<void()> &handler)
{
    QString text;
    try {
        handler();
        return;
    } catch (const AppError &e) {
        text = e.text();
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("不明なエラー");
    }
    services.dialogs->error(errorBoxText(text));
}
