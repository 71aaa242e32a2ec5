#pragma once

#include <string>
#include <vector>

#include "client/core/window_command.h"

namespace qova {

struct ClientState;

// The messages shown when the windows of a choice close because the service no longer
// lists it; the English text stands in when the language file lacks the slot.
inline constexpr int kReactionGoneText = 22, kQuestionGoneText = 23;
inline constexpr const char* kReactionGoneDefault =
    "This reaction is no longer on the QOVA server.";
inline constexpr const char* kQuestionGoneDefault =
    "This question is no longer on the QOVA server.";

// What became of the member's choice after a question fetch.
enum class ChoiceAfterFetch {
    Unchanged,     // nothing chosen, or the fetch brought no answer to compare with
    Found,         // the question (and reaction, when one was chosen) found again
    ReactionGone,  // the question is there, the chosen reaction is not
    QuestionGone,  // the chosen question is no longer listed
};

// Records the question opened from the question list (by the store index in
// CurrentQuestion); a reaction is not chosen yet.
void chooseQuestion(ClientState& state);

// Records the reaction opened from the reaction list (CurrentQuestion, CurrentReaction).
void chooseReaction(ClientState& state);

// After a question fetch that wrote `questionsRead` records: finds the chosen question by
// its QuestionNumber and the chosen reaction by its ReactionId, and points CurrentQuestion,
// CurrentReaction and the two labels at where they now stand. A choice that is gone is
// forgotten. `answered` is false when no answer of the service came back (a failed fetch
// says nothing about what is gone).
ChoiceAfterFetch followChoice(ClientState& state, int questionsRead, bool answered);

// The follow-up drafts (by ReactionId) whose reaction the fetch that wrote `questionsRead`
// records no longer lists: their question or reaction was deleted, on another computer say,
// and what was typed can no longer be sent.
std::vector<std::string> draftsWithoutReaction(const ClientState& state, int questionsRead);

// What is said of such a draft: text 66, the draft, and text 67 (press OK to copy); the
// English texts stand in when the language file lacks them.
inline constexpr int kDraftLostText = 66, kDraftCopyText = 67;
std::string lostDraftMessage(const std::string& draft, const std::string& intro,
                             const std::string& copy);

// Whether the store still holds the chosen reaction at CurrentQuestion, CurrentReaction:
// a rebuild of the response monitor only runs then. True when no reaction was chosen.
bool choiceAtIndexes(const ClientState& state);

}  // namespace qova
