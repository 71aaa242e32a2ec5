#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qova {

struct StoredQuestion {
    std::string QuestionTime;
    std::string QuestionNumber;
    std::string QuestionText;
    std::string QuestionDetails;
    std::string QuestionField5;
    std::string QuestionField6;
    std::string QuestionHasNew;
};

struct StoredReaction {
    std::string ReactionId;  // empty marks a free slot
    std::string ReactionTime;
    std::string ReactionFlag;
    std::string ReactionField4;
    std::string ReactionField5;
};

// The member's questions and the suppliers' reactions: 257 questions, 257 reactions each.
// Reaction rows are allocated when first written, so an idle client with few reactions
// holds little; a row never written reads as a free slot.
class QuestionStore {
  public:
    static constexpr int kQuestions = 257;
    static constexpr int kReactions = 257;

    static bool validQuestion(int q) { return q >= 0 && q < kQuestions; }
    static bool validReaction(int r) { return r >= 0 && r < kReactions; }

    // Out-of-range indices read as an empty entry and writes to them go nowhere.
    const StoredQuestion& question(int q) const;
    StoredQuestion& question(int q);
    const StoredReaction& reaction(int q, int r) const;
    // Inline for the question answer, which writes up to 66,000 reactions in one go.
    StoredReaction& reaction(int q, int r) {
        if (validQuestion(q) && validReaction(r)) {
            Row& row = rows_[static_cast<std::size_t>(q)];
            if (static_cast<std::size_t>(r) < row.entries.size()) return settled(row, r);
        }
        return growTo(q, r);
    }

    // The reactions of a question are the slots before its first free one.
    int reactionCount(int q) const;

    // Empties every ReactionId; the other fields keep their text.
    void clearReactionIds();

  private:
    // The reactions of one question, and for each slot the clearing it has seen: the
    // clearing empties an id only when its slot is next looked at, so the client's clearing
    // before every question fetch costs no pass over all the slots.
    struct Row {
        std::vector<StoredReaction> entries;
        std::vector<std::uint32_t> clearing;
    };

    StoredReaction& growTo(int q, int r);
    StoredReaction& settled(Row& row, int r) const {
        const auto i = static_cast<std::size_t>(r);
        if (row.clearing[i] != clearing_) {
            row.clearing[i] = clearing_;
            row.entries[i].ReactionId.clear();
        }
        return row.entries[i];
    }

    std::array<StoredQuestion, kQuestions> questions_{};
    // Mutable for the const readers, which settle a slot's pending clearing.
    mutable std::array<Row, kQuestions> rows_{};
    std::uint32_t clearing_ = 0;
    StoredQuestion scratchQuestion_;
    StoredReaction scratchReaction_;
};

}  // namespace qova
