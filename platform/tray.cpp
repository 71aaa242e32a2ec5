/*
 * Wraps one QSystemTrayIcon, created by the first add() and afterwards only hidden and shown
 * again. Its activation reasons are translated to TrayClick and sent on as signals. The last
 * picture and tip are also kept here, so they can be asked for while no icon is shown; added_
 * records whether add() or remove() came last.
 */
#include "platform/tray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace qova {

Tray::Tray(QObject* parent) : QObject(parent) {}
// Defined here because the header only declares QSystemTrayIcon, and unique_ptr needs the complete
// type to delete it.
Tray::~Tray() = default;

bool Tray::available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void Tray::add(const QIcon& icon, const QString& tip, QMenu* menu) {
    if (added_) return;
    // After remove() the object is still there; connecting it again would emit each click twice.
    if (!icon_) {
        icon_ = std::make_unique<QSystemTrayIcon>();
        connect(icon_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    switch (reason) {
                        case QSystemTrayIcon::Trigger:
                            emit clicked(TrayClick::Single);
                            break;
                        case QSystemTrayIcon::DoubleClick:
                            emit clicked(TrayClick::Double);
                            break;
                        case QSystemTrayIcon::MiddleClick:
                            emit clicked(TrayClick::Middle);
                            break;
                        case QSystemTrayIcon::Context:
                            emit clicked(TrayClick::Context);
                            break;
                        case QSystemTrayIcon::Unknown:
                            break;
                    }
                });
        connect(icon_.get(), &QSystemTrayIcon::messageClicked, this, &Tray::messageClicked);
    }
    picture_ = icon;
    tip_ = tip;
    icon_->setIcon(icon);
    icon_->setToolTip(tip);
    // The desktop shows the menu itself on a context request (some desktops only ever ask
    // for it this way).
    icon_->setContextMenu(menu);
    icon_->show();
    added_ = true;
}

void Tray::update(const QIcon& icon, const QString& tip) {
    picture_ = icon;
    tip_ = tip;
    // Before the first add() only the stored values change, and add() then replaces them with its
    // own.
    if (!icon_) return;
    icon_->setIcon(icon);
    icon_->setToolTip(tip);
}

void Tray::showMessage(const QString& title, const QString& body) {
    // A removed icon still exists, so icon_ alone does not tell whether it is shown.
    if (!added_ || !icon_) return;
    icon_->showMessage(title, body, picture_);
}

void Tray::remove() {
    if (icon_) icon_->hide();
    added_ = false;
}

}  // namespace qova
