#pragma once

#include <string>

namespace qova {

// The question and reaction the member opened, and where the reaction list stands. The
// question list (questions) writes the question and follows the choice after every fetch;
// the reaction list (reactions) writes the reaction and the list's offset. The response
// monitor and the offer form only read it.
struct Selection {
    int CurrentQuestion = 0;  // store index of the question opened
    std::string QuestionLabel;
    int CurrentReaction = 0;  // store index of the reaction opened
    std::string ReactionLabel;
    // The member's choice by identity: store indexes move when the service lists a new
    // question first, so the indexes above are found again from these after every fetch.
    std::string ChosenQuestionNumber;  // QuestionNumber of the question opened
    std::string ChosenReactionId;      // ReactionId of the reaction opened
    int ReactionOffset = 0;            // the reaction in the list's first row
};

}  // namespace qova
