// libFuzzer target for the parsers of the question answers and the catalogue. Any input
// must be read without a crash and without writing outside the store.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "client/questions/catalogue.h"
#include "client/questions/question_answer.h"
#include "client/questions/question_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static auto store = std::make_unique<qova::QuestionStore>();
    store->clearReactionIds();
    const auto summary = qova::readQuestionAnswer(text, *store, 0);
    const int offset = qova::pageOffsetAfter(qova::kEnd, 0, summary.QuestionTotal);
    qova::planRows(*store, summary.QuestionTotal, offset, 1, true);
    const auto categories = qova::readCategoryAnswer(text);
    qova::readSubcategoryAnswer(text, categories.empty() ? "" : categories[0].code);
    qova::readPlaceAnswer(text);
    return 0;
}
