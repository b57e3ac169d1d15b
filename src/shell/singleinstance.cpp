#include "shell/singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <algorithm>

#if defined(Q_OS_WIN)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

// How long a start that finds the folder taken waits between two tries, while
// the copy that holds it is still opening its server.
constexpr int retryMs = 50;

// Connects to the running copy's server, once.
bool connectOnce(QLocalSocket &socket, const QString &name)
{
    socket.connectToServer(name);
    if (socket.waitForConnected(0) || socket.state() == QLocalSocket::ConnectedState)
        return true;
    // On Windows a connection may still be on its way.
    if (socket.state() == QLocalSocket::ConnectingState && socket.waitForConnected(1000))
        return true;
    socket.abort();
    return false;
}

// The running copy closes the connection once its window is in front. Until
// then this copy, which the pupil has just started and which may therefore
// bring a window to the front, stays.
void awaitAnswer(QLocalSocket &socket, const QDeadlineTimer &deadline)
{
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)));
    socket.abort();
}

void allowForeground()
{
#if defined(Q_OS_WIN)
    // Windows lets only the program in front bring a window forward: this one,
    // just started by the pupil, hands that right to the running copy.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent) : QObject(parent), m_folder(folder) {}

// The server closes first (its socket file goes), then the lock is released.
SingleInstance::~SingleInstance()
{
    m_server.reset();
    m_lock.reset();
}

QString SingleInstance::keyOf(const QString &folder)
{
    const QFileInfo info(folder);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
#if defined(Q_OS_WIN)
    // Windows' file names are the same whatever their case.
    path = path.toCaseFolded();
#endif
    // Each login has its own copies: the home folder tells the logins apart.
    const QByteArray identity = (QDir::homePath() + QLatin1Char('\n') + path).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("norumito-") + QString::fromLatin1(hash);
}

QString SingleInstance::serverNameOf(const QString &folder)
{
#if defined(Q_OS_WIN)
    return keyOf(folder);
#else
    return QDir(QDir::tempPath()).filePath(keyOf(folder));
#endif
}

QString SingleInstance::lockPathOf(const QString &folder)
{
    return QDir(QDir::tempPath()).filePath(keyOf(folder) + QStringLiteral(".lock"));
}

bool SingleInstance::listening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds answerWait)
{
    const QString name = serverNameOf(m_folder);
    const QDeadlineTimer deadline(answerWait);
    m_lock = std::make_unique<QLockFile>(lockPathOf(m_folder));
    // The lock lasts as long as the copy runs: it is stale only when the
    // process that holds it is gone, however old it is.
    m_lock->setStaleLockTime(0);
    QLocalSocket socket;
    for (;;) {
        if (m_lock->tryLock(0)) {
            listen(true);
            return Claim::First;
        }
        if (m_lock->error() != QLockFile::LockFailedError)
            break;
        // Another copy holds the folder. It may be starting right now and not
        // listen yet, or be ending and about to let the lock go: try both again
        // until the time is up.
        allowForeground();
        if (connectOnce(socket, name)) {
            awaitAnswer(socket, deadline);
            return Claim::AlreadyRunning;
        }
        if (deadline.hasExpired()) {
            qWarning("norumito: another copy holds this folder but does not answer; starting all the same");
            m_lock.reset();
            return Claim::First;
        }
        QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 1, retryMs)));
    }
    // No lock can be made (the temporary folder cannot be written): the server
    // alone tells whether a copy runs, without its leftovers being removed.
    m_lock.reset();
    allowForeground();
    if (connectOnce(socket, name)) {
        awaitAnswer(socket, deadline);
        return Claim::AlreadyRunning;
    }
    listen(false);
    return Claim::First;
}

void SingleInstance::listen(bool removeLeftover)
{
    const QString name = serverNameOf(m_folder);
    m_server = std::make_unique<QLocalServer>();
    // Only this login may knock.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::answer);
    // A socket file that a crashed copy left: the lock says no copy uses it.
    if (removeLeftover)
        QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        qWarning("norumito: a second start on this folder cannot reach this copy (%s)",
                 qPrintable(m_server->errorString()));
        m_server.reset();
    }
}

void SingleInstance::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        emit knocked();
        // The knocking copy ends when the connection closes.
        socket->abort();
        socket->deleteLater();
    }
}
