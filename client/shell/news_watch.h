#pragma once

#include <QObject>

#include "client/questions/news.h"

class QTimer;
class QWidget;

namespace qova {

struct ClientState;
class Notifier;
class TrayController;

// Tells the member about reactions the change poll brought: a desktop message when the
// main window is not in front, and a mark on the tray icon until the member has seen the
// question list. The sound stays the question fetch's own.
//
// The change poll brings the window forward by itself and the desktop may give it the
// focus, so a window in front proves nothing. The news count as seen only when the member
// acts on the window (a key, a click) while the list is in view, or when the window the
// member brought forward stays active with the list in view for `kSeenAfterMs`.
class NewsWatch : public QObject {
    Q_OBJECT
  public:
    static constexpr int kSeenAfterMs = 4000;

    NewsWatch(ClientState& state, TrayController& tray, Notifier& notifier, QWidget& window,
              QWidget& questionList);

    // Whether the main window is in front: asked before the poll raises it.
    bool inFront() const;

    // The change poll is about to bring the window forward by itself.
    void raisingByItself();

    // After the question fetch of a change poll. No message for the run's first poll, in
    // test mode, while polling is suspended, when the window was in front, or for news
    // reported before.
    void afterChangePoll(bool firstPoll, bool wasInFront);

    // The window stayed active with the list in view (the timer `newsSeen`).
    void newsSeen_Timer();

    int unseenQuestions() const { return book_.unseenQuestions(); }

  signals:
    // A click on the message: bring back the window with the question list, using the
    // click's activation token (empty when the desktop gave none).
    void showWanted(const QByteArray& activationToken);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool listInView() const;
    // Shows the unseen news on the tray icon, and watches for the member only while there
    // are any.
    void showMark();
    // Starts or stops the timer as the window and the list stand now.
    void watchView();
    void seen();

    ClientState& state_;
    TrayController& tray_;
    Notifier& notifier_;
    QWidget& window_;
    QWidget& questionList_;
    NewsBook book_;
    QTimer* newsSeen_;
    bool raisedByItself_ = false;  // until the member acts, leaves or the window goes away
    bool watchingInput_ = false;
};

}  // namespace qova
