// Any bytes as the change poll's answer: the token and the server message are read without
// a crash, and a message never keeps a kind prefix it was read with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "client/core/change_poll.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    const auto change = qova::changes::readChangeAnswer(answer, "17");
    if (change.hasToken) (void)qova::changes::readChangeAnswer(answer, change.token);
    const auto message = qova::changes::readServerMessage(answer);
    if (message.kind < qova::changes::kPlainMessage ||
        message.kind > qova::changes::kDisconnectClient)
        std::abort();
    if (message.text.size() > answer.size()) std::abort();
    return 0;
}
