#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/core/question_store.h"

namespace qova {

// What the answer to the question request said besides the records it wrote.
struct QuestionAnswerSummary {
    double QuestionTotal = 0;  // the number after "QXA<br>"
    bool hasRecords = false;   // "QXA<br>" stands more than 20 characters after "QXS<br>"
    int recordsRead = 0;       // question records written into the store
};

// Reads the member's questions ("QXS<br>" and six bracketed fields) with their reactions
// ("QXR<br>" and five fields each) into the store, the first record at `startIndex`.
// Reads with positions into the answer, once from front to back. A reaction belongs to
// the question before it only when its "QXR<br>" follows closely: within 20 positions of
// the sixth field's "]" for the first reaction, within (previous fifth field's "]"
// position + 10) for each next one. Records past the store's last entry are not read, and
// reactions beyond the 257th of a question are passed over. A field without a "]" leaves
// the stored text as it was.
QuestionAnswerSummary readQuestionAnswer(std::string_view answer, QuestionStore& store,
                                         int startIndex = 0);

// The same, for an answer the caller gives the store to hold: the fields the reading writes
// are views into it (the other form holds a copy).
QuestionAnswerSummary readQuestionAnswer(std::shared_ptr<const std::string> answer,
                                         QuestionStore& store, int startIndex = 0);

}  // namespace qova
