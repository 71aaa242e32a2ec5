#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>

class QDBusMessage;

namespace qova {

class Tray;

// A message for the member outside the program's windows. A click on it emits `clicked`,
// with the activation token the desktop handed over with the click (empty when none), so
// that the window it brings back may take the focus under Wayland.
class Notifier : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // A newer message replaces the one still shown.
    virtual void notify(const QString& title, const QString& body) = 0;

  signals:
    void clicked(const QByteArray& activationToken);
};

// The tray's own balloon message; shows nothing while the icon is not in the notification
// area.
class TrayMessageNotifier final : public Notifier {
    Q_OBJECT
  public:
    explicit TrayMessageNotifier(Tray& tray, QObject* parent = nullptr);
    void notify(const QString& title, const QString& body) override;

  private:
    Tray& tray_;
};

// The freedesktop notification service on a session bus, else the tray's message. Whether
// the service is there is asked at each message, so a service that starts later is used.
// Calls to the service never wait for its answer: the window keeps painting.
class DesktopNotifier final : public Notifier {
    Q_OBJECT
  public:
    inline static const QString kService = QStringLiteral("org.freedesktop.Notifications");
    inline static const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    inline static const QString kDesktopId = QStringLiteral("org.qova.Qovaa");

    DesktopNotifier(Tray& tray, QDBusConnection bus = QDBusConnection::sessionBus(),
                    QObject* parent = nullptr);
    ~DesktopNotifier() override;
    void notify(const QString& title, const QString& body) override;

    // Whether the last message went to the notification service.
    bool usedService() const { return usedService_; }
    // The icon a message names: the desktop id's icon in the icon theme (the package's), else
    // the program folder's icon file.
    static QString appIcon();

  private slots:
    void onActionInvoked(uint id, const QString& action);
    void onActivationToken(uint id, const QString& token);
    void onClosed(uint id, uint reason);

  private:
    bool serviceAvailable() const;
    void send(const QString& title, const QString& body);

    QDBusConnection bus_;
    TrayMessageNotifier fallback_;
    uint shownId_ = 0;    // the service's number of our message still shown
    QByteArray token_;    // the activation token the service sent for that message
    bool markup_ = true;  // the service reads the body as markup, until it says otherwise
    bool capabilitiesKnown_ = false;
    bool usedService_ = false;
};

}  // namespace qova
