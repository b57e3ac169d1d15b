#pragma once

#include <QString>

struct Services;

// The per-user working folder of an installed copy, where the system keeps a
// login's own program data:
// - Linux: $XDG_DATA_HOME/norumito, or ~/.local/share/norumito when
//   XDG_DATA_HOME is not set (or not an absolute path);
// - Windows: %LOCALAPPDATA%\norumito;
// - macOS: ~/Library/Application Support/norumito.
QString userFolderPath();

// Makes the folder if it is missing and puts the unregistered marker "Z" into
// a missing Data.txt, as a fresh working folder needs. An existing Data.txt is
// never touched. Returns an empty text when the folder is ready, otherwise the
// text of the error box, which names the folder.
QString prepareUserFolder(const QString &folder);

// Makes the per-user folder the working folder of every window. When it cannot
// be prepared, the error box names it and the program goes on there as in a
// working folder without Data.txt. With neither HOME nor XDG_DATA_HOME set
// there is no login's folder to name: the box says so and nothing is made.
void useUserFolder(Services &services);
