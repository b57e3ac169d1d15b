#include "platform/webstorage.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>

// The page's start-up script (web/storage.js, linked in front of the
// program) mounts the working folder and gives Module.norumitoPersist, which
// answers with the code. The program waits here while the browser stores;
// the handler that wrote goes on afterwards, as after a write on a disk.
EM_ASYNC_JS(int, norumitoPersistJs, (), {
    if (typeof Module.norumitoPersist != 'function')
        return 5;
    return await Module.norumitoPersist();
});

int persistBrowserStorage()
{
    return norumitoPersistJs();
}
#else
int persistBrowserStorage()
{
    return 0;
}
#endif
