#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLockFile;

// One copy of the program for each working folder.
//
// Two copies on one folder open their windows exactly on top of each other:
// closing one leaves the other, so that the close button seems to do nothing,
// and both write the same Data.txt, so that one copy silently overwrites the
// letter registered in the other. So the first copy on a folder holds a lock
// file and listens on a local server, both named after a hash of the login's
// home and the folder's canonical path.
// On Linux the lock file and the server's socket file lie in a folder that
// only this login can make names in: the login's runtime folder
// (XDG_RUNTIME_DIR), or else a folder of the program's own in the temporary
// folder, norumito-<user id>, made closed to everyone else. Anyone can work
// out the names from the login and the folder, so in a folder open to all
// another user could take them first and keep the pupil's program from
// starting; a folder of that name that is not ours (or is a link, or is open
// to others) is not used at all. On Windows the lock file lies in the login's
// own temporary folder and the server is a named pipe of the login's session.
// The working folder holds only the program's own files.
// A later start on the same folder finds the lock held, knocks on the server
// and ends once the running copy answers that it has brought its window to the
// front. The lock decides between two starts at the same moment (a
// double-click given twice), which the server alone cannot: on Windows two
// servers may listen on one pipe name. A copy that crashed leaves its lock file
// and, on Linux, its socket file behind; QLockFile finds that the process named
// in the lock is gone and takes the lock over, and the new holder removes the
// old socket file before it listens. Where no lock can be made at all, or the
// holder never answers, or what answers is not a copy of this program run by
// this login, the program runs as usual and says why in one line on standard
// error: a pupil is never kept out.
// What differs by system (the place, the server's name, who is on the other
// end) is asked of platform/session/session.h.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        // This is the only copy on the folder: run, and answer knocks.
        First,
        // Another copy runs on the folder and has been asked to come to the
        // front: end at once.
        AlreadyRunning,
    };

    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder, or knocks on the copy that holds it. A knock waits at
    // most `answerWait` for the running copy's answer (and, if that copy is
    // starting right now, for its server to open). AlreadyRunning only when the
    // running copy has answered.
    Claim claim(std::chrono::milliseconds answerWait = std::chrono::seconds(10));

    // Whether this copy answers knocks (it took the folder and its server listens).
    bool listening() const;

    // The name the lock file and the server are made from: a hash of the login
    // and the folder's canonical path, so that every spelling of one folder
    // (a link to it, "..", a trailing slash) gives the same name.
    static QString keyOf(const QString &folder);
    // The folder the lock file (and on Linux the server's socket file) lies
    // in: see the class comment. Empty when there is none fit for it, with
    // the reason in `problem`. On Linux the private folder in the temporary
    // folder is made here when it is missing.
    static QString placeOf(QString *problem = nullptr);
    // The server's name: a path in placeOf() on Linux (empty without a place),
    // a pipe name on Windows.
    static QString serverNameOf(const QString &folder);
    // The lock file, in placeOf(); empty without a place.
    static QString lockPathOf(const QString &folder);
    // What the running copy sends back to a knock once its window is in front.
    static QByteArray inFrontAnswer();

signals:
    // Another start on the same folder knocked.
    void knocked();

private:
    void listen(const QString &name, bool removeLeftover);
    void answer();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
