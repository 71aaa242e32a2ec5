// Any bytes as the answer to a chat transcript poll or a chat contact.
#include <cstdint>
#include <string_view>

#include "client/chat/chat_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto fields = qova::chat::splitChatFields(answer);
    const auto transcript = qova::chat::buildTranscript(fields);
    for (const auto& span : transcript.spans) {
        if (span.start + span.length > transcript.text.size()) __builtin_trap();
    }
    (void)qova::chat::isBlocked(fields);
    (void)qova::chat::contactFoundLine(answer);
    (void)qova::chat::text180Tail(answer);
    (void)qova::chat::contactCaption(answer);
    return 0;
}
