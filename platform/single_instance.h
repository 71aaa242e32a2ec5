#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace qova {

// One running client per user and per program folder: a lock file `name`.lock in each of
// the given folders, held with one flock each, owner-only, and removed when the client
// ends; a lock whose owner is gone is simply taken (the kernel dropped its flock). The
// client that holds the locks listens on a socket file `name`.socket in the user's
// runtime folder (its owner's alone, mode 0700), whose path it writes into each lock file,
// so that a later start refused by any of the locks can ask it to show its window.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `folders`: where the lock files go; the first is the user's runtime folder, which also
    // holds the channel. An empty entry means the runtime folder of the environment.
    SingleInstance(const QString& name, const QStringList& folders, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now holds every lock; false when another client holds one.
    bool acquire();
    // After a refused acquire: asks the client that holds the lock to show its window and
    // hands it the desktop's activation token. False when it could not be reached.
    bool showRunning(const QByteArray& activationToken);
    // Gives the locks and the channel up, and removes their files.
    void release();

    // Where the channel is (or would be); empty when the runtime folder is not the user's
    // own, in which case no channel is offered.
    QString channelPath() const { return channel_; }

    // The longest activation token passed on; longer ones are dropped.
    static constexpr int kMaxToken = 1024;

  signals:
    // A later start asks for the window, with its activation token (empty when it had none).
    void showWanted(const QByteArray& activationToken);

  private:
    struct Place {
        QString path;  // the lock file
        int fd = -1;   // open and flocked while held
    };

    enum class Lock { Held, Busy, Unusable };
    Lock lock(Place& place);
    void listen();
    void accept();
    void read(QLocalSocket* socket);

    std::vector<Place> places_;
    QString channel_;
    QLocalServer* server_ = nullptr;
    const Place* refusedBy_ = nullptr;
};

// The activation token the desktop gave this start (XDG_ACTIVATION_TOKEN under Wayland),
// taken out of the environment so that no window of this process uses it up.
QByteArray takeActivationToken();

// Runs `activate` (show, raise, activate a window) with `token` where the desktop's platform
// plugin looks for it, so that a Wayland compositor lets the window take the focus.
void withActivationToken(const QByteArray& token, const std::function<void()>& activate);

}  // namespace qova
