/*
 * Keeps the questions and their reactions in fixed index ranges, with fields that may be views
 * into one shared answer text. A reading goes in three steps: holdAnswer takes the new answer and
 * hands back the old one, the caller writes the fields, and settleAnswer copies whatever still
 * points into the old one. Clearing the reaction ids only advances a counter, which each slot is
 * compared with when it is next used.
 */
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
    // Emptied on each call, so text written through an earlier bad index is not read back.
    scratchQuestion_ = {};
    return scratchQuestion_;
}

const StoredReaction& QuestionStore::reaction(int q, int r) const {
    if (!validQuestion(q) || !validReaction(r)) return kEmptyReaction;
    Row& row = rows_[static_cast<std::size_t>(q)];
    return static_cast<std::size_t>(r) < row.entries.size() ? settled(row, r) : kEmptyReaction;
}

// Reached from reaction() only when r lies at or past the row's end; a smaller r would make the
// resize cut the row short.
StoredReaction& QuestionStore::growTo(int q, int r) {
    if (!validQuestion(q) || !validReaction(r)) {
        scratchReaction_ = {};
        return scratchReaction_;
    }
    Row& row = rows_[static_cast<std::size_t>(q)];
    // Room for the whole row at once: growing step by step doubled the capacity past the 257
    // slots a row can use. Slots reserved and never written are never touched.
    if (row.entries.capacity() == 0) {
        row.entries.reserve(kReactions);
        row.clearing.reserve(kReactions);
    }
    row.entries.resize(static_cast<std::size_t>(r) + 1);
    // New slots start with the current clearing, so an id written next is not emptied at the
    // following look. Writing slot 5 of a row of two also creates slots 2 to 4 with empty ids, and
    // reactionCount then stops at 2 or earlier.
    row.clearing.resize(static_cast<std::size_t>(r) + 1, clearing_);
    return row.entries[static_cast<std::size_t>(r)];
}

int QuestionStore::reactionCount(int q) const {
    if (!validQuestion(q)) return 0;
    const Row& row = rows_[static_cast<std::size_t>(q)];
    int n = 0;
    // A slot with an outstanding clearing counts as free although its old id is still there, so
    // counting need not change the row.
    while (static_cast<std::size_t>(n) < row.entries.size() &&
           row.clearing[static_cast<std::size_t>(n)] == clearing_ &&
           !row.entries[static_cast<std::size_t>(n)].ReactionId.empty())
        ++n;
    return n;
}

void QuestionStore::clearReactionIds() {
    ++clearing_;
}

std::shared_ptr<const std::string> QuestionStore::holdAnswer(
    std::shared_ptr<const std::string> answer) {
    std::shared_ptr<const std::string> previous = std::move(answer_);
    answer_ = std::move(answer);
    return previous;
}

// Call it after the fields are written. The parameter keeps the old bytes alive until the last
// view into them has been copied.
void QuestionStore::settleAnswer(std::shared_ptr<const std::string> previous) {
    // The same answer read again, or none before: no view looks into another answer.
    if (!previous || previous == answer_ || previous->empty()) return;
    const char* begin = previous->data();
    const char* end = begin + previous->size();
    const auto settle = [begin, end](StoreText& t) {
        if (t.viewsInto(begin, end)) t.settle();
    };
    // Fields the reading has rewritten no longer point into the old range, so only those left over
    // from it are copied.
    for (StoredQuestion& q : questions_) {
        for (StoreText* t :
             {&q.QuestionTime, &q.QuestionNumber, &q.QuestionText, &q.QuestionDetails,
              &q.QuestionField5, &q.QuestionField6, &q.QuestionHasNew})
            settle(*t);
    }
    for (Row& row : rows_) {
        for (std::size_t i = 0; i < row.entries.size(); ++i) {
            StoredReaction& r = row.entries[i];
            // An id that a clearing emptied goes now rather than being kept.
            if (row.clearing[i] != clearing_) {
                row.clearing[i] = clearing_;
                r.ReactionId.clear();
            }
            for (StoreText* t : {&r.ReactionId, &r.ReactionTime, &r.ReactionFlag, &r.ReactionField4,
                                 &r.ReactionField5})
                settle(*t);
        }
    }
}

}  // namespace qova
