#pragma once

// The browser build keeps its working folder in memory, mounted over the
// browser's own storage for the page (IndexedDB); a file written there is
// kept across a reload or a closed browser only once it has been handed over
// to that storage. Without Qt.

// Hands every file written since the last time over to the browser's storage
// and waits until the browser has stored them. Returns 0, or the Windows
// system error code of the failure as the identity file reports it: 112 (disk
// full) when the browser's quota for the page is used up, 5 (access denied)
// when the browser refuses storage for the page altogether (some private
// windows, a policy). Elsewhere there is nothing to hand over and it returns 0.
int persistBrowserStorage();
