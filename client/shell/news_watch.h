#pragma once

#include <QObject>

#include "client/questions/news.h"

class QWidget;

namespace qova {

struct ClientState;
class Notifier;
class TrayController;

// Tells the member about reactions the change poll brought: a desktop message when the
// main window is not in front, and a mark on the tray icon until the member has seen the
// question list. The sound stays the question fetch's own.
class NewsWatch : public QObject {
    Q_OBJECT
  public:
    NewsWatch(ClientState& state, TrayController& tray, Notifier& notifier, QWidget& window,
              QWidget& questionList);

    // Whether the main window is in front: asked before the poll raises it.
    bool inFront() const;

    // After the question fetch of a change poll. No message for the run's first poll, in
    // test mode, while polling is suspended, when the window was in front, or for news
    // reported before.
    void afterChangePoll(bool firstPoll, bool wasInFront);

    // The member sees the question list in the window in front: the news count as seen.
    void checkSeen();

    int unseenQuestions() const { return book_.unseenQuestions(); }

  signals:
    // A click on the message: bring back the window with the question list.
    void showWanted();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ClientState& state_;
    TrayController& tray_;
    Notifier& notifier_;
    QWidget& window_;
    QWidget& questionList_;
    NewsBook book_;
};

}  // namespace qova
