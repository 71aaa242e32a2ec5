#include "client/core/question_store.h"

namespace qova {
namespace {
const StoredQuestion kEmptyQuestion{};
const StoredReaction kEmptyReaction{};
}  // namespace

const StoredQuestion& QuestionStore::question(int q) const {
    return validQuestion(q) ? questions_[static_cast<std::size_t>(q)] : kEmptyQuestion;
}

StoredQuestion& QuestionStore::question(int q) {
    if (validQuestion(q)) return questions_[static_cast<std::size_t>(q)];
    scratchQuestion_ = {};
    return scratchQuestion_;
}

const StoredReaction& QuestionStore::reaction(int q, int r) const {
    if (!validQuestion(q) || !validReaction(r)) return kEmptyReaction;
    const auto& row = reactions_[static_cast<std::size_t>(q)];
    return static_cast<std::size_t>(r) < row.size() ? row[static_cast<std::size_t>(r)]
                                                    : kEmptyReaction;
}

StoredReaction& QuestionStore::reaction(int q, int r) {
    if (!validQuestion(q) || !validReaction(r)) {
        scratchReaction_ = {};
        return scratchReaction_;
    }
    auto& row = reactions_[static_cast<std::size_t>(q)];
    if (static_cast<std::size_t>(r) >= row.size()) row.resize(static_cast<std::size_t>(r) + 1);
    return row[static_cast<std::size_t>(r)];
}

int QuestionStore::reactionCount(int q) const {
    if (!validQuestion(q)) return 0;
    const auto& row = reactions_[static_cast<std::size_t>(q)];
    int n = 0;
    while (static_cast<std::size_t>(n) < row.size() &&
           !row[static_cast<std::size_t>(n)].ReactionId.empty())
        ++n;
    return n;
}

void QuestionStore::clearReactionIds() {
    for (auto& row : reactions_) {
        for (auto& r : row) r.ReactionId.clear();
    }
}

}  // namespace qova
