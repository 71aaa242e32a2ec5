#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "client/core/question_store.h"

namespace qova {

// What the question list read again shows of a question placed or deleted whose answer
// broke off. Only the `total` questions the last fetch listed take part: store entries
// beyond them keep older text.

// The numbers of the listed questions.
std::vector<std::string> listedNumbers(const QuestionStore& store, int total);

// The numbers of the listed questions whose text is `text`.
std::vector<std::string> questionNumbersWithText(const QuestionStore& store, int total,
                                                 std::string_view text);

// Whether the list holds a question with `text` under a number not among `before`: the one
// just placed.
bool newQuestionListed(const QuestionStore& store, int total, std::string_view text,
                       const std::vector<std::string>& before);

// Whether the list still holds the question numbered `number`.
bool questionListed(const QuestionStore& store, int total, std::string_view number);

}  // namespace qova
