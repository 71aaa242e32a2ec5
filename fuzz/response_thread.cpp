// Any bytes as the answer to a conversation request: the thread stays within its line
// limit, every highlighted header lies inside the rendered text, and the offer fields
// are read without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/core/question_store.h"
#include "client/reactions/response_thread.h"

namespace {

void checkSpans(const qova::RenderedThread& r) {
    for (const auto& span : r.spans) {
        if (span.start < 0 || span.length < 0 ||
            static_cast<std::size_t>(span.start) + static_cast<std::size_t>(span.length) >
                r.text.size())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto lines = qova::splitThread(answer);
    if (lines.size() > qova::kResponseLineLimit) std::abort();
    checkSpans(qova::renderThread(lines, "Reply from", "Follow-up", "\r\n"));
    // Header texts as the language file might hold them: short, empty, or found in a line.
    checkSpans(qova::renderThread(lines, "", "v", "\n"));
    if (!lines.empty()) checkSpans(qova::renderThread(lines, lines.front(), lines.back()));

    if (const auto section = qova::offerSection(answer)) {
        const auto fields = qova::readOfferFields(*section);
        (void)qova::transferEnabled(fields);
        qova::StoredQuestion question;
        question.QuestionField5 = fields[1];
        question.QuestionField6 = fields[2];
        (void)qova::monitorCaption("Reaction", fields[3], question);
    }
    return 0;
}
