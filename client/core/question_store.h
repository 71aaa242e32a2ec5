#pragma once

#include <array>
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
    StoredReaction& reaction(int q, int r);

    // The reactions of a question are the slots before its first free one.
    int reactionCount(int q) const;

    // Empties every ReactionId; the other fields keep their text.
    void clearReactionIds();

  private:
    std::array<StoredQuestion, kQuestions> questions_{};
    std::array<std::vector<StoredReaction>, kQuestions> reactions_{};
    StoredQuestion scratchQuestion_;
    StoredReaction scratchReaction_;
};

}  // namespace qova
