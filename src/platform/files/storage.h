#pragma once

// Where a file written by writeWhole (osfile_posix.cpp) lasts. Without Qt.
//
// On a disk (storage_unix.cpp) a file that has been written and closed is
// kept, and there is nothing more to do. The browser (storage_web.cpp) keeps
// the working folder in memory, mounted over its own storage for the page
// (IndexedDB, web/storage.js): a file written there is kept across a reload
// or a closed browser only once it has been handed over to that storage.
// Windows writes through its own calls (osfile_windows.cpp) and needs neither.

namespace osfile {

// Whether a written file still has to be handed over before it counts as
// kept. writeWhole then holds the whole old content, to put it back when the
// hand-over fails, so that what the program reads afterwards is what the
// storage holds.
bool needsHandOver();

// Hands every file written since the last time over to the lasting storage
// and waits until it holds them. Returns 0, or the Windows system error code
// of the failure as the identity file reports it: 112 (disk full) when the
// browser's quota for the page is used up, 5 (access denied) when the browser
// refuses storage for the page altogether (some private windows, a policy).
int handOver();

} // namespace osfile
