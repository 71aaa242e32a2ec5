#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/core/question_store.h"

namespace qova {

struct ClientState;

inline constexpr int kReactionRows = 10;

// Index of the last reaction of question q: the slot before the first free one (-1 when the
// question has none).
int lastReactionIndex(const QuestionStore& store, int q);

// The number shown for a reaction: the question's label, a point and the reaction's
// 1-based number ("13.6").
std::string reactionNumberLabel(std::string_view questionLabel, int reactionIndex);

// The reaction list's caption: three blanks, the question's time, three blanks, its text.
std::string reactionListCaption(const StoredQuestion& question);

struct ReactionRow {
    std::string number;    // lnr
    std::string time;      // ltime
    std::string text;      // lvraag
    bool flagged = false;  // ReactionFlag "ja": hand marker and highlighted number
};

// The rows to fill for question q with `offset` in row 0 and `last` as computed by
// lastReactionIndex: none when last is -1, at most ten.
std::vector<ReactionRow> reactionRows(const QuestionStore& store, int q, int offset, int last,
                                      std::string_view questionLabel);

// The four scrolling buttons are shown only when there are more than ten reactions.
inline bool scrollButtonsShown(int last) {
    return last > 9;
}

enum class ReactionScroll { Forward = 0, Back = 1, Begin = 2, End = 3 };

// Scrolling moves by one reaction; End shows the last ten.
int scrolledOffset(int offset, int last, ReactionScroll button);

// Opening the reactions of a question: the list starts again at its first reaction, so that
// the offset left by another question cannot point past this question's reactions.
void openReactionList(ClientState& state);

// Drawing the same question's reactions again after a fetch: the scroll position stays,
// held within the reactions the question now has.
void refillReactionList(ClientState& state);

// After a click on the row held in CurrentReaction: ReactionLabel becomes the row's number
// caption and CurrentReaction the store index of the reaction in that row, whose ReactionId
// is remembered as the member's choice.
void selectReactionRow(ClientState& state, const std::string& rowCaption);

}  // namespace qova
