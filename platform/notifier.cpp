#include "platform/notifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QIcon>
#include <QVariantMap>
#include <algorithm>
#include <utility>

#include "platform/tray.h"

namespace qova {

TrayMessageNotifier::TrayMessageNotifier(Tray& tray, QObject* parent)
    : Notifier(parent), tray_(tray) {
    connect(&tray_, &Tray::messageClicked, this, [this] { emit clicked({}); });
}

void TrayMessageNotifier::notify(const QString& title, const QString& body) {
    tray_.showMessage(title, body);
}

DesktopNotifier::DesktopNotifier(Tray& tray, QDBusConnection bus, QObject* parent)
    : Notifier(parent), bus_(std::move(bus)), fallback_(tray) {
    connect(&fallback_, &Notifier::clicked, this, &Notifier::clicked);
    if (!bus_.isConnected()) return;
    const QString iface = kService;
    bus_.connect(kService, kPath, iface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, iface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint)));
    // Sent just before ActionInvoked by servers that hand the click's activation on.
    bus_.connect(kService, kPath, iface, QStringLiteral("ActivationToken"), this,
                 SLOT(onActivationToken(uint, QString)));
}

DesktopNotifier::~DesktopNotifier() = default;

bool DesktopNotifier::serviceAvailable() const {
    if (!bus_.isConnected()) return false;
    QDBusConnectionInterface* bus = bus_.interface();
    if (!bus) return false;
    if (bus->isServiceRegistered(kService).value()) return true;
    // A service the bus starts on the first call.
    const QDBusReply<QStringList> names = bus->activatableServiceNames();
    return names.isValid() && names.value().contains(kService);
}

void DesktopNotifier::notify(const QString& title, const QString& body) {
    usedService_ = serviceAvailable();
    if (!usedService_) {
        fallback_.notify(title, body);
        return;
    }
    if (capabilitiesKnown_) {
        send(title, body);
        return;
    }
    // Learn first whether the service reads the body as markup, so that a question's text
    // is shown as typed either way.
    auto* watcher = new QDBusPendingCallWatcher(
        bus_.asyncCall(QDBusMessage::createMethodCall(kService, kPath, kService,
                                                      QStringLiteral("GetCapabilities"))),
        this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, body](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QStringList> reply = *w;
                if (!reply.isError()) {
                    markup_ = reply.value().contains(QStringLiteral("body-markup"));
                    capabilitiesKnown_ = true;
                }
                send(title, body);
            });
}

void DesktopNotifier::send(const QString& title, const QString& body) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    // The action "default" is what a click on the message itself invokes.
    const QStringList actions{QStringLiteral("default"), title};
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // The package's desktop entry and icon; elsewhere the service shows its own.
    hints.insert(QStringLiteral("desktop-entry"), kDesktopId);
    call << QStringLiteral("QOVA") << shownId_ << appIcon() << title
         << (markup_ ? body.toHtmlEscaped() : body) << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, body](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    // The service went away between the question and the call.
                    usedService_ = false;
                    fallback_.notify(title, body);
                    return;
                }
                shownId_ = reply.value();
            });
}

QString DesktopNotifier::appIcon() {
    if (QIcon::hasThemeIcon(kDesktopId)) return kDesktopId;
    // A per-user installation puts no icon into the icon theme; its entry names the icon file
    // of the program folder, the current folder.
    const QFileInfo file(QStringLiteral("Qova2.ico"));
    return file.isFile() ? file.absoluteFilePath() : kDesktopId;
}

void DesktopNotifier::onActionInvoked(uint id, const QString& action) {
    if (id != shownId_ || shownId_ == 0) return;
    if (action != QStringLiteral("default")) return;
    const QByteArray token = std::exchange(token_, {});
    emit clicked(token);
}

void DesktopNotifier::onActivationToken(uint id, const QString& token) {
    if (id != shownId_ || shownId_ == 0) return;
    // A token is a short printable word; anything else is not passed on to the platform.
    const QByteArray bytes = token.toUtf8();
    const bool printable =
        bytes.size() <= 1024 &&
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > ' ' && c < 127; });
    token_ = printable ? bytes : QByteArray();
}

void DesktopNotifier::onClosed(uint id, uint) {
    if (id != shownId_) return;
    shownId_ = 0;
    token_.clear();
}

}  // namespace qova
