#include "shell/singleinstance.h"

#include "platform/session/session.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

#include <algorithm>
#include <limits>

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

int remainingMs(const QDeadlineTimer &deadline)
{
    return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, std::numeric_limits<int>::max()));
}

// What a knock on the server came to.
enum class Knock {
    // Nothing listens (yet).
    Unreachable,
    // The running copy has brought its window to the front.
    Answered,
    // Something listens, but closed the connection or let the time run out
    // without an answer.
    Silent,
    // Something listens that is not this login's copy of the program.
    Stranger,
};

const char *whyStarting(Knock knock)
{
    switch (knock) {
    case Knock::Unreachable:
    case Knock::Silent:
        return "does not answer";
    case Knock::Stranger:
    case Knock::Answered:
        break;
    }
    return "what answers on its server is not this login's copy of the program";
}

// Knocks on the running copy's server and waits until the deadline for its
// answer. The running copy answers once its window is in front; until then
// this copy, which the pupil has just started and which may therefore bring a
// window to the front, stays.
Knock knockOn(QLocalSocket &socket, const QString &name, const QDeadlineTimer &deadline)
{
    if (session::someoneElses(name))
        return Knock::Stranger;
    if (!connectOnce(socket, name))
        return Knock::Unreachable;
    if (!session::peerIsThisLogin(socket.socketDescriptor())) {
        socket.abort();
        return Knock::Stranger;
    }
    const QByteArray expected = SingleInstance::inFrontAnswer();
    QByteArray reply;
    while (reply.size() < expected.size()) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(remainingMs(deadline)))
            break;
        reply += socket.read(expected.size() - reply.size());
    }
    socket.abort();
    if (reply.isEmpty())
        return Knock::Silent;
    return reply == expected ? Knock::Answered : Knock::Stranger;
}

QString lockPathIn(const QString &place, const QString &key)
{
    return place.isEmpty() ? QString() : QDir(place).filePath(key + QStringLiteral(".lock"));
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
    path = session::fileIdentity(path);
    // Each login has its own copies: the home folder tells the logins apart.
    const QByteArray identity = (QDir::homePath() + QLatin1Char('\n') + path).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("norumito-") + QString::fromLatin1(hash);
}

QString SingleInstance::placeOf(QString *problem)
{
    return session::lockPlace(problem);
}

QString SingleInstance::serverNameOf(const QString &folder)
{
    return session::serverNameIn(placeOf(), keyOf(folder));
}

QString SingleInstance::lockPathOf(const QString &folder)
{
    return lockPathIn(placeOf(), keyOf(folder));
}

QByteArray SingleInstance::inFrontAnswer()
{
    return QByteArrayLiteral("norumito: in front\n");
}

bool SingleInstance::listening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds answerWait)
{
    const QDeadlineTimer deadline(answerWait);
    QString problem;
    const QString place = placeOf(&problem);
    const QString key = keyOf(m_folder);
    const QString name = session::serverNameIn(place, key);
    // A server that needs a place (a socket file) and has none.
    if (name.isEmpty()) {
        qWarning("norumito: %s, so there is no lock for this folder: starting all the same, and a second start on this "
                 "folder cannot reach this copy",
                 qPrintable(problem));
        return Claim::First;
    }
    QLocalSocket socket;
    if (!place.isEmpty()) {
        const QString lockPath = lockPathIn(place, key);
        // A lock file that is not this login's is none of ours: the folder
        // is, so it can go.
        if (session::someoneElses(lockPath))
            QFile::remove(lockPath);
        m_lock = std::make_unique<QLockFile>(lockPath);
        // The lock lasts as long as the copy runs: it is stale only when the
        // process that holds it is gone, however old it is.
        m_lock->setStaleLockTime(0);
        for (;;) {
            if (m_lock->tryLock(0)) {
                listen(name, true);
                return Claim::First;
            }
            if (m_lock->error() != QLockFile::LockFailedError)
                break;
            // Another copy holds the folder. It may be starting right now and
            // not listen yet, or be ending and about to let the lock go: try
            // both again until the time is up.
            session::letOthersComeToFront();
            const Knock knock = knockOn(socket, name, deadline);
            if (knock == Knock::Answered)
                return Claim::AlreadyRunning;
            if (knock != Knock::Unreachable || deadline.hasExpired()) {
                qWarning("norumito: another copy holds this folder but %s; starting all the same", whyStarting(knock));
                m_lock.reset();
                return Claim::First;
            }
            QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(deadline.remainingTime(), 1, retryMs)));
        }
    }
    // No lock can be made (on Windows, the temporary folder cannot be
    // written): the server alone tells whether a copy runs, without its
    // leftovers being removed.
    m_lock.reset();
    session::letOthersComeToFront();
    const Knock knock = knockOn(socket, name, deadline);
    if (knock == Knock::Answered)
        return Claim::AlreadyRunning;
    if (knock != Knock::Unreachable) {
        qWarning("norumito: something listens on this folder's server but %s; starting all the same",
                 whyStarting(knock));
        return Claim::First;
    }
    listen(name, false);
    return Claim::First;
}

void SingleInstance::listen(const QString &name, bool removeLeftover)
{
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
        // The window is in front: say so, and close the connection once the
        // answer is out.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(inFrontAnswer());
        socket->disconnectFromServer();
        if (socket->state() == QLocalSocket::UnconnectedState)
            socket->deleteLater();
    }
}
