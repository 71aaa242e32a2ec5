#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "client/core/question_store.h"
#include "shared/text_table.h"

namespace qova {

// News for the member: reactions the service flags "ja" that this run has not reported.
struct QuestionNews {
    std::string questionNumber;
    std::string questionText;
    int newReactions = 0;
};

// Remembers which flagged reactions were reported and which the member has not yet seen.
// A reaction is known by its question's number and its own identification, so paging and
// refetches never report it twice.
class NewsBook {
  public:
    // Reads the flagged reactions of the store after a question fetch. Returns the ones not
    // reported before, per question in store order; they become known and unseen. A fetch
    // that read no records changes nothing (an offline poll must not forget the news).
    // Unseen reactions the service no longer flags are dropped: the member read them.
    std::vector<QuestionNews> read(const QuestionStore& store, bool fetchReadRecords);

    // The member has seen the list: nothing is unseen any more.
    void markSeen() { unseen_.clear(); }

    // How many questions have reactions the member has not seen.
    int unseenQuestions() const;

  private:
    using Key = std::pair<std::string, std::string>;  // question number, reaction id
    std::set<Key> known_;
    std::set<Key> unseen_;
};

namespace news {

// The language texts of the news; a language file from before these texts leaves them
// empty, and then the English text is used.
inline constexpr int kTitleText = 124;      // the notification's title
inline constexpr int kReactionsText = 125;  // "%1" is the number of new reactions
inline constexpr int kQuestionsText = 126;  // "%1" is the number of questions

// Questions named in one notification; more are summed up in a last line.
inline constexpr int kQuestionsShown = 4;

std::string text(const TextTable& texts, int slot);
// Text `slot` with "%1" replaced by the number.
std::string fill(const TextTable& texts, int slot, int number);

struct Notification {
    std::string title;
    std::string body;  // one line per question: its text and its number of new reactions
};

Notification notificationFor(const std::vector<QuestionNews>& news, const TextTable& texts);

}  // namespace news
}  // namespace qova
