#include "platform/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace qova {
namespace {

constexpr int kWaitMs = 1000;
const QByteArray kShow = QByteArrayLiteral("SHOW ");

// The channel belongs to the folder itself, not to the path it was reached by nor to the
// environment of the start: its device and inode, and the user.
QString channelFor(const QString& name, const QString& folder) {
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0) return {};
    return QStringLiteral("%1-%2-%3-%4")
        .arg(name)
        .arg(::geteuid())
        .arg(static_cast<qulonglong>(st.st_dev))
        .arg(static_cast<qulonglong>(st.st_ino));
}

// The channel is in the abstract namespace, which any local user can reach: only the
// user's own processes are listened to and spoken to.
bool sameUser(qintptr descriptor) {
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == ::geteuid();
}

// A token is printable ASCII; anything else is not passed on.
QByteArray cleanToken(const QByteArray& token) {
    if (token.size() > SingleInstance::kMaxToken) return {};
    for (char c : token) {
        if (c < 0x21 || c > 0x7e) return {};
    }
    return token;
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, const QStringList& folders, QObject* parent)
    : QObject(parent) {
    for (const QString& wanted : folders) {
        QString dir = wanted.isEmpty()
                          ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                          : wanted;
        if (dir.isEmpty()) dir = QDir::tempPath();
        // One folder named twice (a runtime folder that is the program folder) is one lock.
        dir = QDir(dir).absolutePath();
        bool named = false;
        for (const Place& p : places_) named = named || p.folder == dir;
        if (named) continue;
        Place place;
        place.folder = dir;
        place.lock =
            std::make_unique<QLockFile>(QDir(dir).filePath(name + QStringLiteral(".lock")));
        place.lock->setStaleLockTime(0);  // stale only when its owner is gone, never by age
        place.channel = channelFor(name, dir);
        places_.push_back(std::move(place));
    }
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire() {
    refusedBy_ = nullptr;
    for (Place& place : places_) {
        if (place.lock->isLocked() || place.lock->tryLock(0)) continue;
        // A folder that cannot hold a lock file (read-only, full) refuses nobody.
        if (place.lock->error() != QLockFile::LockFailedError) continue;
        refusedBy_ = &place;
        release();
        return false;
    }
    for (Place& place : places_) {
        if (place.lock->isLocked()) listen(place);
    }
    return true;
}

void SingleInstance::release() {
    for (Place& place : places_) {
        delete place.server;
        place.server = nullptr;
        if (place.lock->isLocked()) place.lock->unlock();
    }
}

void SingleInstance::listen(Place& place) {
    if (place.server || place.channel.isEmpty()) return;
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // Without the channel the client still runs; a later start only shows its message.
    if (!server->listen(place.channel)) {
        delete server;
        return;
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] { accept(server); });
    place.server = server;
}

void SingleInstance::accept(QLocalServer* server) {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!sameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        if (socket->bytesAvailable() > 0) read(socket);
    }
}

void SingleInstance::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        // A line longer than any request: not ours.
        if (socket->bytesAvailable() > kShow.size() + kMaxToken + 1) socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kShow.size() + kMaxToken + 2).trimmed();
    socket->disconnectFromServer();
    if (line == kShow.trimmed()) {
        emit showWanted({});
    } else if (line.startsWith(kShow)) {
        emit showWanted(cleanToken(line.mid(kShow.size())));
    }
}

bool SingleInstance::showRunning(const QByteArray& activationToken) {
    if (!refusedBy_ || refusedBy_->channel.isEmpty()) return false;
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(refusedBy_->channel);
    if (!socket.waitForConnected(kWaitMs) || !sameUser(socket.socketDescriptor())) return false;
    socket.write(kShow + cleanToken(activationToken) + '\n');
    // Written is enough: the client that holds the lock may be this very thread (tests),
    // which cannot answer while it waits here.
    const bool written = socket.waitForBytesWritten(kWaitMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return written;
}

QByteArray takeActivationToken() {
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    return token;
}

void withActivationToken(const QByteArray& token, const std::function<void()>& activate) {
    if (token.isEmpty()) {
        activate();
        return;
    }
    qputenv("XDG_ACTIVATION_TOKEN", token);
    activate();
    // A token is good for one activation; the plugin drops it once used, this in any case.
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

}  // namespace qova
