#pragma once

#include <QString>
#include <QtGlobal>

// What the login's session on this system offers a program that keeps one
// copy for each working folder (shell/singleinstance.h) and finds the
// login's folders (shell/userfolder.h): where its lock files and local
// servers go, and how it tells this login's programs from others'. One file
// for each kind of system: session_posix.cpp (Linux, macOS, the browser) and
// session_windows.cpp.
namespace session {

// The folder the lock files (and on POSIX systems the servers' socket files)
// lie in. On POSIX systems a folder that only this login can make names in:
// the login's runtime folder (XDG_RUNTIME_DIR), or else a folder of the
// program's own in the temporary folder, norumito-<user id>, made here when
// it is missing and closed to everyone else; a folder of that name that is
// not ours (or is a link, or is open to others) is not used. On Windows the
// login's own temporary folder. Empty when there is none fit for it, with the
// reason in `problem`.
QString lockPlace(QString *problem = nullptr);

// The local server's name for `key`: a socket file in `place` on POSIX
// systems (empty without a place), a named pipe of the login's session on
// Windows, which needs no place.
QString serverNameIn(const QString &place, const QString &key);

// A file's path as it names one file: on Windows, whose file names are the
// same whatever their case, case-folded; elsewhere as it is.
QString fileIdentity(const QString &path);

// Whether a file is at `path` that is not this login's. Only a user who may
// write in this login's private folders (root) can have put it there. Never
// on Windows, where the login's temporary folder and session are its own.
bool someoneElses(const QString &path);

// Whether the process at the other end of a connected local socket runs as
// this login. Linux asks the socket; elsewhere the server's own access rule
// (this login only) has already decided.
bool peerIsThisLogin(qintptr socketDescriptor);

// Windows lets only the program in front bring a window forward: this one,
// just started by the pupil, hands that right to a running copy. Elsewhere
// nothing is needed.
void letOthersComeToFront();

// Whether the login has no home folder the program can know of: on Linux and
// the other POSIX systems neither HOME nor an absolute XDG_DATA_HOME is set,
// so a folder would be put under the file system's root ("/" stands in for
// the missing home), which belongs to no login. Windows and macOS find the
// login's folder without them.
bool noHomeFolder();

} // namespace session
