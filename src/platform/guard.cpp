/*
 * Turns whatever a handler throws into one error box, opened only after the catch block has ended
 * and the exception object is gone.
 */
#include "platform/guard.h"

#include "platform/error.h"
#include "platform/errortexts.h"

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
        text = errtext::unknown;
    }
    services.dialogs->error(errorBoxText(text));
}
