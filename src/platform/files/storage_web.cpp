// The browser's side of the storage: the page's start-up script
// (web/storage.js, linked in front of the program) mounts the working folder
// over IndexedDB and gives Module.norumitoPersist, which stores what was
// written and answers with a code.

#include "platform/files/storage.h"

#include <QEventLoop>

#include <emscripten.h>

namespace {

// The hand-over under way: its result and the loop that waits for it.
QEventLoop *waiting = nullptr;
int persistResult = 0;

} // namespace

// Called by the page's script when the browser has stored, or refused.
extern "C" EMSCRIPTEN_KEEPALIVE void norumitoPersistDone(int code)
{
    persistResult = code;
    if (waiting)
        waiting->quit();
}

EM_JS(void, norumitoPersistStart, (), {
    if (typeof Module.norumitoPersist != 'function') {
        Module._norumitoPersistDone(5);
        return;
    }
    Module.norumitoPersist().then(function(code) { Module._norumitoPersistDone(code); });
});

namespace osfile {

bool needsHandOver()
{
    return true;
}

int handOver()
{
    // The program waits here while the browser stores, in an event loop of
    // its own, as it waits in a message box: the handler that wrote goes on
    // afterwards, as after a write on a disk. Presses and keys wait too, so
    // that no other handler runs in between.
    QEventLoop loop;
    waiting = &loop;
    persistResult = -1;
    norumitoPersistStart();
    if (persistResult < 0)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    waiting = nullptr;
    return persistResult;
}

} // namespace osfile
