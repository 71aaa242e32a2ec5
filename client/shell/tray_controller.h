#pragma once

#include <QObject>
#include <memory>

#include "platform/tray_click.h"

class QAction;
class QIcon;
class QMenu;
class QString;
class QWidget;

namespace qova {

class Tray;

// The notification-area icon of the main window: owns the icon (unless one is handed in) and
// its pop-up menu, and turns the icon's mouse commands and the menu into signals. The window
// decides what showing and exiting mean.
class TrayController : public QObject {
    Q_OBJECT
  public:
    // `tray` may be null: the controller then makes its own. `menuParent` owns the pop-up menu.
    TrayController(Tray* tray, QWidget* menuParent);
    ~TrayController() override;

    bool available() const;
    // Puts the icon with its tip in the notification area; again changes nothing.
    void showIcon(const QIcon& icon, const QString& tip);
    void removeIcon();

    // A mouse command by its message number (515, 517, 518).
    void handleMessage(int message);
    // Once the program was told to end, the icon's commands do nothing.
    void stop() { stopped_ = true; }

    QMenu* popupMenu() const { return menu_; }  // never on the menu bar
    QAction* exitAction() const { return exit_; }

  signals:
    void showRequested();            // show the window
    void showAndRestartRequested();  // show the window and restart the start-up
    void exitRequested();            // the pop-up's Close client

  private:
    std::unique_ptr<Tray> own_;
    Tray* tray_;
    QMenu* menu_;
    QAction* exit_;
    bool stopped_ = false;
};

}  // namespace qova
