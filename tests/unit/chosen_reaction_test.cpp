// The reaction chosen in the windows, found again by its ReactionId after a question fetch.

#include <gtest/gtest.h>

#include "client/net/client_state.h"
#include "client/questions/chosen_reaction.h"

namespace qova {
namespace {

// The store as an answer listing `numbers` (in order) wrote it, each question with the
// reactions "<number>-1" to "<number>-<reactions>".
void listed(ClientState& s, std::initializer_list<const char*> numbers, int reactions) {
    // Only the reaction identifiers are cleared. Question numbers beyond the new list stay in the
    // store, as they do after a shorter answer, and the last test relies on that.
    s.questions.QuestionStore.clearReactionIds();
    int q = 0;
    for (const char* n : numbers) {
        s.questions.QuestionStore.question(q).QuestionNumber = n;
        for (int r = 0; r < reactions; ++r) {
            // Positions count from 0 and identifiers from 1, so reaction 1 of question "5" is
            // "5-2".
            s.questions.QuestionStore.reaction(q, r).ReactionId =
                std::string(n) + "-" + std::to_string(r + 1);
        }
        ++q;
    }
}

// The choice is always question "5" with reaction "5-2", at positions 1 and 1. After the answer 9,
// 7, 5 the question is at position 2, so the label becomes "3.2" while the reaction stays at 1. If
// either is gone, positions and label remain as they were.
TEST(ChosenReaction, IsFoundAgainByIdentityAfterAFetch) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> after;
        int reactions;
        bool answered;
        ChoiceAfterFetch result;
        int question, reaction;
        const char* label;
    } const cases[] = {
        {"moved by a new first question",
         {"9", "7", "5"},
         3,
         true,
         ChoiceAfterFetch::Found,
         2,
         1,
         "3.2"},
        {"in place", {"7", "5"}, 3, true, ChoiceAfterFetch::Found, 1, 1, "2.2"},
        {"reaction gone", {"7", "5"}, 1, true, ChoiceAfterFetch::ReactionGone, 1, 1, "2.2"},
        {"question gone", {"7", "6"}, 3, true, ChoiceAfterFetch::QuestionGone, 1, 1, "2.2"},
        {"no answer", {}, 0, false, ChoiceAfterFetch::Unchanged, 1, 1, "2.2"},
    };
    for (const Case& c : cases) {
        ClientState s;
        listed(s, {"7", "5"}, 3);
        s.selection.CurrentQuestion = 1;
        s.selection.CurrentReaction = 1;
        s.selection.QuestionLabel = "2";
        s.selection.ReactionLabel = "2.2";
        // Both calls take the identity from the current positions, so the positions must be set
        // first and the store must still hold the old list.
        chooseQuestion(s);
        chooseReaction(s);
        EXPECT_EQ(s.selection.ChosenReactionId, "5-2");

        listed(s, c.after, c.reactions);
        // The number of questions in the answer is passed along because the store itself does not
        // show which entries are new.
        EXPECT_EQ(followChoice(s, static_cast<int>(c.after.size()), c.answered), c.result)
            << c.name;
        EXPECT_EQ(s.selection.CurrentQuestion, c.question) << c.name;
        EXPECT_EQ(s.selection.CurrentReaction, c.reaction) << c.name;
        EXPECT_EQ(s.selection.ReactionLabel, c.label) << c.name;
        // Without an answer the list has been emptied while the choice is still remembered, so the
        // two no longer agree. In the other cases, including those where the choice is gone, the
        // function is expected to return true.
        EXPECT_EQ(choiceAtIndexes(s), c.result != ChoiceAfterFetch::Unchanged) << c.name;
    }
}

TEST(ChosenReaction, OnlyTheEntriesTheAnswerWroteCount) {
    ClientState s;
    listed(s, {"7", "5"}, 2);
    s.selection.CurrentQuestion = 1;
    chooseQuestion(s);
    listed(s, {"7"}, 2);  // entry 1 still holds question 5 from the fetch before
    // The count of 1 limits the search to entry 0, so the question "5" left in entry 1 must not be
    // found.
    EXPECT_EQ(followChoice(s, 1, true), ChoiceAfterFetch::QuestionGone);
    EXPECT_TRUE(s.selection.ChosenQuestionNumber.empty());
    // The loss is reported once: the first call emptied the chosen number, so the same call now
    // has nothing to follow.
    EXPECT_EQ(followChoice(s, 1, true), ChoiceAfterFetch::Unchanged) << "forgotten";
}

}  // namespace
}  // namespace qova
