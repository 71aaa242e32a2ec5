/*
 * Decides when news about questions are announced and when they count as seen. After a change poll
 * the book is compared with the question store, a desktop message may go out, and the tray mark is
 * set from the number of unseen questions. From then on two paths lead to seen(): input in the
 * window, or the newsSeen timer running out while the list is in view. raisedByItself_ blocks the
 * timer path until the member has acted or left the window, so raisingByItself must be called
 * before the poll raises it.
 */
#include "client/shell/news_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "client/core/ui/window_timer.h"
#include "client/net/client_state.h"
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
    setObjectName(QStringLiteral("news"));
    newsSeen_ = windowTimer(this, {"newsSeen", kSeenAfterMs, true}, [this] { newsSeen_Timer(); });
    connect(&notifier_, &Notifier::clicked, this, &NewsWatch::showWanted);
    // These two filters stay for good and report showing, hiding and activation; the one on the
    // application comes and goes in showMark.
    window_.installEventFilter(this);
    questionList_.installEventFilter(this);
}

bool NewsWatch::inFront() const {
    return window_.isVisible() && !window_.isMinimized() && window_.isActiveWindow();
}

bool NewsWatch::listInView() const {
    return inFront() && questionList_.isVisible();
}

void NewsWatch::raisingByItself() {
    raisedByItself_ = true;
    // The timer may be running from an earlier view of the list; left alone, it would count time
    // in which the client raised the window itself.
    newsSeen_->stop();
}

void NewsWatch::afterChangePoll(bool firstPoll, bool wasInFront) {
    const std::vector<QuestionNews> fresh =
        book_.read(state_.questions.QuestionStore, state_.questions.QuestionsFound == 1);
    // Only the message is held back on a quiet poll. The book has been read by then and the tray
    // mark below is still set.
    const bool quiet =
        firstPoll || wasInFront || state_.status.TestMode || state_.status.PollingSuspended;
    if (!fresh.empty() && !quiet) {
        const news::Notification message = news::notificationFor(fresh, state_.language.TextTable);
        notifier_.notify(fromCp1252(message.title), fromCp1252(message.body));
    }
    showMark();
    // Fresh news wait their full time, also in a window that was in view already.
    if (!fresh.empty()) newsSeen_->stop();
    watchView();
}

void NewsWatch::newsSeen_Timer() {
    // Checked once more when the time is up, because the view must still hold at that moment.
    if (listInView() && !raisedByItself_) seen();
}

void NewsWatch::seen() {
    book_.markSeen();
    showMark();
}

void NewsWatch::showMark() {
    const int questions = book_.unseenQuestions();
    tray_.setNews(questions, questions == 0
                                 ? QString()
                                 : fromCp1252(news::fill(state_.language.TextTable,
                                                         news::kQuestionsText, questions)));
    // Keys and clicks anywhere in the window are looked at only while news wait.
    const bool watch = questions > 0;
    // The filter is put in or taken out only when the state changes between no news and some news,
    // not at each change of the number.
    if (watch == watchingInput_) return;
    watchingInput_ = watch;
    if (watch) {
        QCoreApplication::instance()->installEventFilter(this);
    } else {
        QCoreApplication::instance()->removeEventFilter(this);
        newsSeen_->stop();
    }
}

void NewsWatch::watchView() {
    if (book_.unseenQuestions() == 0 || raisedByItself_ || !listInView()) {
        // A timer that already runs is left alone, so a series of show and activation events does
        // not keep putting off its end.
        newsSeen_->stop();
    } else if (!newsSeen_->isActive()) {
        newsSeen_->start();
    }
}

bool NewsWatch::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
            // The application filter delivers input of all windows, so dialogs and other top-level
            // windows are sorted out here. The window's own filter delivers too while no news
            // wait, which watchingInput_ rejects.
            if (auto* widget = qobject_cast<QWidget*>(watched);
                widget && widget->window() == &window_ && watchingInput_) {
                // Cleared even when the list is out of view: the member is now known to be there,
                // so the timer may run once the list is shown.
                raisedByItself_ = false;
                if (listInView()) seen();
            }
            break;
        case QEvent::ActivationChange:
        case QEvent::WindowStateChange:
        case QEvent::Show:
        case QEvent::Hide:
            if (watched != &window_ && watched != &questionList_) break;
            // Once the window is left or put away, the next time it is in front is the
            // member's doing.
            if (watched == &window_ &&
                (!window_.isVisible() || window_.isMinimized() ||
                 (event->type() == QEvent::ActivationChange && !window_.isActiveWindow()))) {
                raisedByItself_ = false;
            }
            watchView();
            break;
        default:
            break;
    }
    // The base class returns false, so watched events go on to their receivers; this class only
    // listens.
    return QObject::eventFilter(watched, event);
}

}  // namespace qova
