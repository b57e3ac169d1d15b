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
// home and the folder's canonical path. The lock file (and on Linux the
// server's socket file) lies in the system's temporary folder, and on Windows
// the server is a named pipe: the working folder holds only the program's own
// files.
// A later start on the same folder finds the lock held, knocks on the server
// and ends; the running copy answers the knock by bringing its window to the
// front. The lock decides between two starts at the same moment (a double-click
// given twice), which the server alone cannot: on Windows two servers may
// listen on one pipe name. A copy that crashed leaves its lock file and, on
// Linux, its socket file behind; QLockFile finds that the process named in the
// lock is gone and takes the lock over, and the new holder removes the old
// socket file before it listens. Where no lock can be made at all, or the
// holder never answers, the program runs as usual: a pupil is never kept out.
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
    // starting right now, for its server to open).
    Claim claim(std::chrono::milliseconds answerWait = std::chrono::seconds(10));

    // Whether this copy answers knocks (it took the folder and its server listens).
    bool listening() const;

    // The name the lock file and the server are made from: a hash of the login
    // and the folder's canonical path, so that every spelling of one folder
    // (a link to it, "..", a trailing slash) gives the same name.
    static QString keyOf(const QString &folder);
    // The server's name: a path in the temporary folder on Linux, a pipe name
    // on Windows.
    static QString serverNameOf(const QString &folder);
    // The lock file, in the temporary folder.
    static QString lockPathOf(const QString &folder);

signals:
    // Another start on the same folder knocked.
    void knocked();

private:
    bool knock(std::chrono::milliseconds wait);
    void listen(bool removeLeftover);
    void answer();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
