// Any bytes as the answer to the question request: read into the store and planned into
// rows without a crash, and never more records than the store holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "client/questions/question_answer.h"
#include "client/questions/question_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The store is large; one for the whole run, as the client keeps one.
    static auto store = std::make_unique<qova::QuestionStore>();
    store->clearReactionIds();
    const int start = size > 0 ? data[0] % 3 * 100 : 0;
    const auto summary = qova::readQuestionAnswer(text, *store, start);
    if (summary.recordsRead < 0 || summary.recordsRead > qova::QuestionStore::kQuestions)
        std::abort();
    for (int q = 0; q < qova::QuestionStore::kQuestions; ++q) {
        if (store->reactionCount(q) > qova::QuestionStore::kReactions) std::abort();
    }
    const int offset = qova::pageOffsetAfter(qova::kEnd, 0, summary.QuestionTotal);
    qova::planRows(*store, summary.QuestionTotal, offset, true, true);
    return 0;
}
