#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace qova {

// One running client per user and per program folder: a lock file in each of the given
// folders. A lock left by a process that no longer runs is taken over. The client that holds
// the locks listens on a local channel named after each locked folder, so that a later start
// refused by any of the locks can ask it to show its window.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `folders`: where the lock files `name`.lock go; an empty entry means the user's runtime
    // folder.
    SingleInstance(const QString& name, const QStringList& folders, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now holds every lock; false when another client holds one.
    bool acquire();
    // After a refused acquire: asks the client that holds the lock to show its window and
    // hands it the desktop's activation token. False when it could not be reached.
    bool showRunning(const QByteArray& activationToken);
    // Gives the locks and the channel up (before the program ends without unwinding).
    void release();

    // The longest activation token passed on; longer ones are dropped.
    static constexpr int kMaxToken = 1024;

  signals:
    // A later start asks for the window, with its activation token (empty when it had none).
    void showWanted(const QByteArray& activationToken);

  private:
    struct Place {
        QString folder;
        std::unique_ptr<QLockFile> lock;
        QString channel;  // empty when the folder cannot be named
        QLocalServer* server = nullptr;
    };

    void listen(Place& place);
    void accept(QLocalServer* server);
    void read(QLocalSocket* socket);

    std::vector<Place> places_;
    const Place* refusedBy_ = nullptr;
};

// The activation token the desktop gave this start (XDG_ACTIVATION_TOKEN under Wayland),
// taken out of the environment so that no window of this process uses it up.
QByteArray takeActivationToken();

// Runs `activate` (show, raise, activate a window) with `token` where the desktop's platform
// plugin looks for it, so that a Wayland compositor lets the window take the focus.
void withActivationToken(const QByteArray& token, const std::function<void()>& activate);

}  // namespace qova
