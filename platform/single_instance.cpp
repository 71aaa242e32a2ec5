#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace qova {
namespace {

constexpr int kWaitMs = 1000;
constexpr qint64 kMaxChannelLine = 4096;
const QByteArray kShow = QByteArrayLiteral("SHOW ");

bool ownedByUs(const struct stat& st) {
    return st.st_uid == ::geteuid();
}

// A folder only its owner, this user, can enter: nobody else can put a socket there.
bool privateFolder(const QString& folder) {
    struct stat st {};
    return ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ownedByUs(st) && (st.st_mode & 077) == 0;
}

// A channel another start may speak to: our own socket in a folder of our own.
bool ourChannel(const QString& path) {
    if (!QDir::isAbsolutePath(path)) return false;
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
           ownedByUs(st) && privateFolder(QFileInfo(path).path());
}

// Only the user's own processes are listened to and spoken to.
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

// The channel named in a lock file of ours; empty when there is none.
QString channelIn(const QString& lockPath) {
    const int fd = ::open(QFile::encodeName(lockPath).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray line(kMaxChannelLine, '\0');
    struct stat st {};
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ownedByUs(st))
        n = ::pread(fd, line.data(), static_cast<std::size_t>(line.size()), 0);
    ::close(fd);
    if (n <= 0) return {};
    line.truncate(static_cast<qsizetype>(n));
    const qsizetype end = line.indexOf('\n');
    return end < 0 ? QString() : QFile::decodeName(line.left(end));
}

}  // namespace

SingleInstance::SingleInstance(const QString& name, const QStringList& folders, QObject* parent)
    : QObject(parent) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    runtime = QDir(runtime).absolutePath();
    for (const QString& wanted : folders) {
        const QString dir = wanted.isEmpty() ? runtime : QDir(wanted).absolutePath();
        if (places_.empty() && privateFolder(dir))
            channel_ = QDir(dir).filePath(name + QStringLiteral(".socket"));
        // One folder named twice (a runtime folder that is the program folder) is one lock.
        const QString path = QDir(dir).filePath(name + QStringLiteral(".lock"));
        bool named = false;
        for (const Place& p : places_) named = named || p.path == path;
        if (!named) places_.push_back({path, -1});
    }
}

SingleInstance::~SingleInstance() {
    release();
}

SingleInstance::Lock SingleInstance::lock(Place& place) {
    const QByteArray path = QFile::encodeName(place.path);
    // A holder that ends removes its file; one opened just before that is tried again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Never through a link, and only the user's own file: a folder that cannot hold a
        // lock file of ours (read-only, full, someone else's file in its place) refuses
        // nobody.
        const int fd =
            ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) return Lock::Unusable;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !ownedByUs(opened)) {
            ::close(fd);
            return Lock::Unusable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            ::close(fd);
            return busy ? Lock::Busy : Lock::Unusable;
        }
        struct stat named {};
        if (::stat(path.constData(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino) {
            ::close(fd);
            continue;
        }
        // An older client made its lock readable by all.
        ::fchmod(fd, 0600);
        place.fd = fd;
        return Lock::Held;
    }
    return Lock::Unusable;
}

bool SingleInstance::acquire() {
    refusedBy_ = nullptr;
    for (Place& place : places_) {
        if (place.fd >= 0) continue;
        if (lock(place) != Lock::Busy) continue;
        refusedBy_ = &place;
        release();
        return false;
    }
    listen();
    return true;
}

void SingleInstance::release() {
    // The socket file goes with the server, while the locks still say it is ours.
    delete server_;
    server_ = nullptr;
    for (Place& place : places_) {
        if (place.fd < 0) continue;
        // Removed while held, so that no other start takes a lock on a file about to go.
        ::unlink(QFile::encodeName(place.path).constData());
        ::close(place.fd);
        place.fd = -1;
    }
}

void SingleInstance::listen() {
    if (server_ || channel_.isEmpty()) return;
    // Only the holder of the runtime folder's lock may replace what stands at the
    // channel's name: a socket left by a client that was killed, or anything planted.
    const QString runtimeLock = QFileInfo(channel_).path() + u'/' +
                                QFileInfo(channel_).completeBaseName() + QStringLiteral(".lock");
    bool held = false;
    for (const Place& p : places_) held = held || (p.path == runtimeLock && p.fd >= 0);
    if (!held) return;
    QLocalServer::removeServer(channel_);
    auto* server = new QLocalServer(this);
    // Without the channel the client still runs; a later start only shows its message.
    if (!server->listen(channel_)) {
        delete server;
        return;
    }
    connect(server, &QLocalServer::newConnection, this, [this] { accept(); });
    server_ = server;
    // Each lock names the channel, so that a start refused by the program folder's lock
    // finds it from another runtime folder.
    const QByteArray line = QFile::encodeName(channel_) + '\n';
    for (const Place& p : places_) {
        if (p.fd < 0) continue;
        if (::ftruncate(p.fd, 0) == 0) {
            [[maybe_unused]] const ssize_t n =
                ::pwrite(p.fd, line.constData(), static_cast<std::size_t>(line.size()), 0);
        }
    }
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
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
    if (!refusedBy_) return false;
    // A lock written by an older client names no channel: ours is the one to try.
    QString channel = channelIn(refusedBy_->path);
    if (channel.isEmpty()) channel = channel_;
    if (!ourChannel(channel)) return false;
    QLocalSocket socket;
    socket.connectToServer(channel);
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
