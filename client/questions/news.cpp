/*
 * Turns the reactions flagged "ja" in the question store into news for the member. NewsBook::read
 * walks the store after a fetch and checks each flagged reaction against two sets it keeps between
 * calls: those already reported and those not yet seen. Its result is the list notificationFor
 * makes a message from, while unseenQuestions counts from the unseen set alone. The texts come
 * from the language table, with English where a slot is empty.
 */
#include "client/questions/news.h"

#include <algorithm>

namespace qova {

std::vector<QuestionNews> NewsBook::read(const QuestionStore& store, bool fetchReadRecords) {
    std::vector<QuestionNews> news;
    if (!fetchReadRecords) return news;
    std::set<Key> flagged;
    for (int q = 0; q < QuestionStore::kQuestions; ++q) {
        const int count = store.reactionCount(q);
        if (count == 0) continue;
        const StoredQuestion& question = store.question(q);
        QuestionNews item{question.QuestionNumber, question.QuestionText, 0};
        for (int r = 0; r < count; ++r) {
            const StoredReaction& reaction = store.reaction(q, r);
            if (reaction.ReactionFlag != "ja") continue;
            Key key{question.QuestionNumber, reaction.ReactionId};
            // The same reaction on two store entries (a repeated record) counts once.
            if (!flagged.insert(key).second) continue;
            // Nothing is taken out of known_, so a reaction whose flag goes and later returns is
            // neither reported nor unseen again.
            if (known_.insert(key).second) {
                unseen_.insert(key);
                ++item.newReactions;
            }
        }
        if (item.newReactions > 0) news.push_back(std::move(item));
    }
    // Runs after the loop over the whole store, since flagged must be complete before a missing
    // key can mean the flag is gone.
    for (auto it = unseen_.begin(); it != unseen_.end();) {
        it = flagged.count(*it) ? std::next(it) : unseen_.erase(it);
    }
    return news;
}

int NewsBook::unseenQuestions() const {
    std::set<std::string> questions;
    for (const Key& key : unseen_) questions.insert(key.first);
    return static_cast<int>(questions.size());
}

namespace news {
namespace {

const char* englishText(int slot) {
    switch (slot) {
        case kTitleText:
            return "New reactions on QOVA";
        case kReactionsText:
            return "New reactions: %1";
        case kQuestionsText:
            return "Questions with new reactions: %1";
        default:
            return "";
    }
}

}  // namespace

std::string text(const TextTable& texts, int slot) {
    return texts[slot].empty() ? englishText(slot) : texts[slot];
}

std::string fill(const TextTable& texts, int slot, int number) {
    return fillIn(news::text(texts, slot), std::to_string(number));
}

Notification notificationFor(const std::vector<QuestionNews>& news, const TextTable& texts) {
    Notification n;
    n.title = text(texts, kTitleText);
    int shown = 0;
    int others = 0;
    for (const QuestionNews& item : news) {
        // With a limit of 4, items of 1, 2, 1, 1, 3 and 2 new reactions give four lines and a last
        // one counting 5.
        if (shown == kQuestionsShown) {
            others += item.newReactions;
            continue;
        }
        if (!n.body.empty()) n.body += "\n";
        n.body += item.questionText + ": " + fill(texts, kReactionsText, item.newReactions);
        ++shown;
    }
    if (others > 0) n.body += "\n...: " + fill(texts, kReactionsText, others);
    return n;
}

}  // namespace news
}  // namespace qova
