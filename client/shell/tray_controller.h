#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/tray_click.h"

class QAction;
class QMenu;
class QWidget;

namespace qova {

class Tray;

// The notification-area icon of the main window: owns the icon (unless one is handed in) and
// its pop-up menu, and turns the icon's mouse commands and the menu into signals. The window
// decides what the commands mean. The menu: the status line (not a command), Open QOVA,
// Check now, New question, Disconnect or Reconnect, Close QOVA client.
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

    // The connection state, the tip's second line and the menu's first.
    void setStatus(const QString& line);
    // The commands' captions in the member's language.
    struct Captions {
        QString open, check, newQuestion, disconnect, reconnect;
    };
    void setCaptions(const Captions& captions);
    // Polling stopped by Disconnect: the menu offers Reconnect instead.
    void setPollingStopped(bool stopped);
    // Whether the commands that send can be given now (no request in flight, no box open),
    // and whether the member can place a question.
    void setCommandsEnabled(bool sending, bool newQuestion);
    // Unseen news: the icon carries a mark with the number of questions and the tip a
    // last line `tipLine`. 0 takes the mark and the line away.
    void setNews(int questions, const QString& tipLine);
    int newsMark() const { return news_; }

    Tray& tray() { return *tray_; }

    // A mouse command by its message number (515, 517, 518).
    void handleMessage(int message);
    // Once the program was told to end, the icon's commands do nothing.
    void stop() { stopped_ = true; }

    QMenu* popupMenu() const { return menu_; }  // never on the menu bar
    QAction* openAction() const { return open_; }
    QAction* exitAction() const { return exit_; }

  signals:
    void showRequested();            // show the window
    void showAndRestartRequested();  // show the window and restart the start-up
    void exitRequested();            // the pop-up's Close client (Open QOVA shows the window)
    void checkRequested();           // a connection test and a change poll
    void newQuestionRequested();     // the question list's New question
    void disconnectRequested();      // Control ▸ Disconnect
    void reconnectRequested();       // Control ▸ Test connection, which ends a Disconnect
    // The menu is about to be shown: the window brings its commands up to date.
    void menuAboutToShow();

  private:
    void refresh();

    std::unique_ptr<Tray> own_;
    Tray* tray_;
    QMenu* menu_;
    QAction* statusLine_;
    QAction* open_;
    QAction* check_;
    QAction* newQuestion_;
    QAction* connection_;
    QAction* exit_;
    Captions captions_;
    bool pollingStopped_ = false;
    bool stopped_ = false;
    QIcon icon_;
    QString tip_;
    QString status_;
    int news_ = 0;
    QString newsLine_;
};

}  // namespace qova
