/*
 * Keeps the member's choice on the same question and reaction when a fetch moves them to other
 * rows. Choosing notes the identities behind the current row indexes; followChoice later searches
 * the store for them and sets indexes and labels anew. The same reaction ids serve as keys of the
 * follow-up drafts, which are checked against the store to find those whose reaction has gone.
 */
#include "client/questions/chosen_reaction.h"

#include "client/net/client_state.h"

namespace qova {
namespace {

std::string rowLabel(int storeIndex) {
    return std::to_string(storeIndex + 1);
}

}  // namespace

// CurrentQuestion must be set first, since the number is read from that row. The reaction id is
// cleared because it belonged to the earlier choice.
void chooseQuestion(ClientState& state) {
    state.selection.ChosenQuestionNumber =
        state.questions.QuestionStore.question(state.selection.CurrentQuestion).QuestionNumber;
    state.selection.ChosenReactionId.clear();
}

// Comes after chooseQuestion, which would clear the id noted here.
void chooseReaction(ClientState& state) {
    state.selection.ChosenReactionId =
        state.questions.QuestionStore
            .reaction(state.selection.CurrentQuestion, state.selection.CurrentReaction)
            .ReactionId;
}

// Searches for the question first and then for the reaction within it. If only the reaction is
// gone, the question's new row and label are kept and CurrentReaction stays as it was.
ChoiceAfterFetch followChoice(ClientState& state, int questionsRead, bool answered) {
    if (!answered || state.selection.ChosenQuestionNumber.empty())
        return ChoiceAfterFetch::Unchanged;
    const QuestionStore& store = state.questions.QuestionStore;
    // Only the entries this answer wrote count: older entries behind them linger.
    int q = 0;
    while (q < questionsRead &&
           store.question(q).QuestionNumber != state.selection.ChosenQuestionNumber)
        ++q;
    if (q >= questionsRead || !QuestionStore::validQuestion(q)) {
        // With the number cleared, later calls return Unchanged until a question is chosen again,
        // so the loss is reported once.
        state.selection.ChosenQuestionNumber.clear();
        state.selection.ChosenReactionId.clear();
        return ChoiceAfterFetch::QuestionGone;
    }
    state.selection.CurrentQuestion = q;
    state.selection.QuestionLabel = rowLabel(q);
    if (state.selection.ChosenReactionId.empty()) return ChoiceAfterFetch::Found;

    const int count = store.reactionCount(q);
    int r = 0;
    while (r < count && store.reaction(q, r).ReactionId != state.selection.ChosenReactionId) ++r;
    if (r >= count) {
        state.selection.ChosenReactionId.clear();
        return ChoiceAfterFetch::ReactionGone;
    }
    state.selection.CurrentReaction = r;
    // Question row 2 and reaction row 0 give "3.1".
    state.selection.ReactionLabel = state.selection.QuestionLabel + "." + std::to_string(r + 1);
    return ChoiceAfterFetch::Found;
}

// False means that the row indexes point at another reaction than the chosen one, so acting on
// them would hit the wrong one. No chosen reaction counts as in place.
bool choiceAtIndexes(const ClientState& state) {
    if (state.selection.ChosenReactionId.empty()) return true;
    return state.questions.QuestionStore
               .reaction(state.selection.CurrentQuestion, state.selection.CurrentReaction)
               .ReactionId == state.selection.ChosenReactionId;
}

}  // namespace qova

namespace qova {

// Returns the ids only and leaves the drafts untouched. With questionsRead 0 each draft counts as
// gone, so a fetch that failed must not be passed on as 0 rows.
std::vector<std::string> draftsWithoutReaction(const ClientState& state, int questionsRead) {
    const QuestionStore& store = state.questions.QuestionStore;
    std::vector<std::string> gone;
    for (const auto& [reactionId, text] : state.responses.FollowUpDrafts) {
        bool found = false;
        for (int q = 0; q < questionsRead && q < QuestionStore::kQuestions && !found; ++q) {
            for (int r = 0; r < QuestionStore::kReactions; ++r) {
                const std::string& id = store.reaction(q, r).ReactionId;
                // The first empty id ends a question's reactions; entries behind it are not looked
                // at.
                if (id.empty()) break;
                if (id == reactionId) {
                    found = true;
                    break;
                }
            }
        }
        if (!found) gone.push_back(reactionId);
    }
    return gone;
}

// The opening and closing texts fall back to English independently of each other; the draft goes
// in unchanged between blank lines.
std::string lostDraftMessage(const std::string& draft, const std::string& intro,
                             const std::string& copy) {
    return (intro.empty() ? "Your reaction could not be sent: its question or reaction is no "
                            "longer on the QOVA server. You typed:"
                          : intro) +
           "\n\n" + draft + "\n\n" + (copy.empty() ? "Press OK to copy the text." : copy);
}

}  // namespace qova
