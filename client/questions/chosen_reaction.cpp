#include "client/questions/chosen_reaction.h"

#include "client/net/client_state.h"

namespace qova {
namespace {

std::string rowLabel(int storeIndex) {
    return std::to_string(storeIndex + 1);
}

}  // namespace

void chooseQuestion(ClientState& state) {
    state.ChosenQuestionNumber = state.QuestionStore.question(state.CurrentQuestion).QuestionNumber;
    state.ChosenReactionId.clear();
}

void chooseReaction(ClientState& state) {
    state.ChosenReactionId =
        state.QuestionStore.reaction(state.CurrentQuestion, state.CurrentReaction).ReactionId;
}

ChoiceAfterFetch followChoice(ClientState& state, int questionsRead, bool answered) {
    if (!answered || state.ChosenQuestionNumber.empty()) return ChoiceAfterFetch::Unchanged;
    const QuestionStore& store = state.QuestionStore;
    // Only the entries this answer wrote count: older entries behind them linger.
    int q = 0;
    while (q < questionsRead && store.question(q).QuestionNumber != state.ChosenQuestionNumber) ++q;
    if (q >= questionsRead || !QuestionStore::validQuestion(q)) {
        state.ChosenQuestionNumber.clear();
        state.ChosenReactionId.clear();
        return ChoiceAfterFetch::QuestionGone;
    }
    state.CurrentQuestion = q;
    state.QuestionLabel = rowLabel(q);
    if (state.ChosenReactionId.empty()) return ChoiceAfterFetch::Found;

    const int count = store.reactionCount(q);
    int r = 0;
    while (r < count && store.reaction(q, r).ReactionId != state.ChosenReactionId) ++r;
    if (r >= count) {
        state.ChosenReactionId.clear();
        return ChoiceAfterFetch::ReactionGone;
    }
    state.CurrentReaction = r;
    state.ReactionLabel = state.QuestionLabel + "." + std::to_string(r + 1);
    return ChoiceAfterFetch::Found;
}

bool choiceAtIndexes(const ClientState& state) {
    if (state.ChosenReactionId.empty()) return true;
    return state.QuestionStore.reaction(state.CurrentQuestion, state.CurrentReaction).ReactionId ==
           state.ChosenReactionId;
}

}  // namespace qova
