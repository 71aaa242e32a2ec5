#include "client/shell/news_watch.h"

#include <QEvent>
#include <QWidget>

#include "client/core/client_state.h"
#include "client/shell/tray_controller.h"
#include "platform/notifier.h"
#include "shared/cp1252.h"

namespace qova {

NewsWatch::NewsWatch(ClientState& state, TrayController& tray, Notifier& notifier, QWidget& window,
                     QWidget& questionList)
    : QObject(&window),
      state_(state),
      tray_(tray),
      notifier_(notifier),
      window_(window),
      questionList_(questionList) {
    connect(&notifier_, &Notifier::clicked, this, &NewsWatch::showWanted);
    window_.installEventFilter(this);
    questionList_.installEventFilter(this);
}

bool NewsWatch::inFront() const {
    return window_.isVisible() && !window_.isMinimized() && window_.isActiveWindow();
}

void NewsWatch::afterChangePoll(bool firstPoll, bool wasInFront) {
    const std::vector<QuestionNews> fresh =
        book_.read(state_.QuestionStore, state_.QuestionsFound == 1);
    const bool quiet =
        firstPoll || wasInFront || state_.TestMode == 1 || state_.PollingSuspended == 1;
    if (!fresh.empty() && !quiet) {
        const news::Notification message = news::notificationFor(fresh, state_.TextTable);
        notifier_.notify(fromCp1252(message.title), fromCp1252(message.body));
    }
    checkSeen();
}

void NewsWatch::checkSeen() {
    if (inFront() && questionList_.isVisible()) book_.markSeen();
    const int questions = book_.unseenQuestions();
    tray_.setNews(questions,
                  questions == 0
                      ? QString()
                      : fromCp1252(news::fill(state_.TextTable, news::kQuestionsText, questions)));
}

bool NewsWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ActivationChange:
        case QEvent::WindowStateChange:
        case QEvent::Show:
            if (book_.unseenQuestions() > 0) checkSeen();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qova
