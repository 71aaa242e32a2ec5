#pragma once

#include "client/core/question_store.h"

namespace qova {

// The questions the service listed and the page the question list shows. The question list
// (questions) writes them after every fetch; the main window (shell) starts them again with
// the start-up.
struct QuestionList {
    qova::QuestionStore QuestionStore;
    int PageOffset = 0;
    double QuestionTotal = 0;
    int QuestionsFound = 0;
    // Set after a question fetch whose answer did not come whole, until one does: the list
    // keeps what it showed and the status label says the connection failed.
    bool QuestionAnswerCut = false;
    bool SoundArmed = false;
};

}  // namespace qova
