#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/tray_click.h"

class QMenu;
class QSystemTrayIcon;

namespace qova {

// The notification-area icon. The rest of the program never touches QSystemTrayIcon: it
// adds and removes the icon and listens to `clicked`.
class Tray : public QObject {
    Q_OBJECT
  public:
    explicit Tray(QObject* parent = nullptr);
    ~Tray() override;

    // Whether the desktop has a notification area at all.
    virtual bool available() const;

    // Adding an icon that is there already changes nothing.
    void add(const QIcon& icon, const QString& tip, QMenu* menu);
    void remove();
    bool added() const { return added_; }

    // Changes the picture and the tip, also of an icon already in the notification area.
    void update(const QIcon& icon, const QString& tip);
    const QIcon& icon() const { return picture_; }
    const QString& tip() const { return tip_; }

    // A balloon message at the icon; nothing while the icon is not there.
    virtual void showMessage(const QString& title, const QString& body);

  signals:
    void clicked(qova::TrayClick click);
    void messageClicked();

  private:
    std::unique_ptr<QSystemTrayIcon> icon_;
    QIcon picture_;
    QString tip_;
    bool added_ = false;
};

}  // namespace qova
