/*
 * Works out which stored reactions the ten rows show and keeps the selection in step with the
 * scrolling. The index of the last reaction, found by scanning the store, bounds both the rows and
 * the offset. The offset lives in the client state, and a clicked row becomes a store index by
 * adding it.
 */
#include "client/reactions/reaction_list_model.h"

#include <algorithm>

#include "client/net/client_state.h"
#include "client/questions/chosen_reaction.h"

namespace qova {

int lastReactionIndex(const QuestionStore& store, int q) {
    for (int r = 0; r < QuestionStore::kReactions; ++r) {
        // The first empty ReactionId ends the list, so reactions must fill the slots from 0
        // without gaps. A full store never gets here and yields its last slot.
        if (store.reaction(q, r).ReactionId.empty()) return r - 1;
    }
    return QuestionStore::kReactions - 1;
}

std::string reactionNumberLabel(std::string_view questionLabel, int reactionIndex) {
    return std::string(questionLabel) + "." + std::to_string(reactionIndex + 1);
}

std::string reactionListCaption(const StoredQuestion& question) {
    return "   " + question.QuestionTime + "   " + question.QuestionText;
}

std::vector<ReactionRow> reactionRows(const QuestionStore& store, int q, int offset, int last,
                                      std::string_view questionLabel) {
    std::vector<ReactionRow> rows;
    // `last` is an index into the store and not relative to the offset. With last 12 and offset 3,
    // n is 9 and the rows show 3 to 12; a larger offset would read past the last reaction, so
    // callers must keep it at most last - 9, or 0 for a short list.
    const int n = std::min(last, kReactionRows - 1);
    for (int i = 0; i <= n; ++i) {
        const int j = offset + i;
        const StoredReaction& r = store.reaction(q, j);
        ReactionRow row;
        row.number = reactionNumberLabel(questionLabel, j);
        row.time = " " + r.ReactionTime;
        row.text = " " + r.ReactionField4 + " " + r.ReactionField5;
        row.flagged = r.ReactionFlag == "ja";
        rows.push_back(std::move(row));
    }
    return rows;
}

int scrolledOffset(int offset, int last, ReactionScroll button) {
    switch (button) {
        case ReactionScroll::Forward:
            // With last 12 the offset stops at 3, where row 9 shows reaction 12.
            return offset < last - 9 ? offset + 1 : offset;
        case ReactionScroll::Back:
            return offset > 0 ? offset - 1 : offset;
        case ReactionScroll::Begin:
            return 0;
        case ReactionScroll::End:
            // Counts on more than ten reactions, the case in which the scrolling buttons are
            // shown: last 12 gives 3, but last 5 would give -4.
            return last - 9;
    }
    return offset;
}

void openReactionList(ClientState& state) {
    state.selection.ReactionOffset = 0;
}

void refillReactionList(ClientState& state) {
    const int last =
        lastReactionIndex(state.questions.QuestionStore, state.selection.CurrentQuestion);
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    // An offset of 7 with last 12 becomes 3; with no reactions it becomes 0.
    state.selection.ReactionOffset =
        std::clamp(state.selection.ReactionOffset, 0, std::max(0, last - 9));
}

void selectReactionRow(ClientState& state, const std::string& rowCaption) {
    state.selection.ReactionLabel = rowCaption;
    // CurrentReaction must hold the row number on entry: row 2 at offset 3 becomes 5. A second
    // call for the same click would add the offset again. The choice is made afterwards, when the
    // index is the store's.
    state.selection.CurrentReaction += state.selection.ReactionOffset;
    chooseReaction(state);
}

}  // namespace qova
