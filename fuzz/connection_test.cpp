// Any bytes as the connection test's answer: read and applied to the status lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "client/net/client_state.h"
#include "client/net/connection_test.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view answer(reinterpret_cast<const char*>(data), size);
    static auto state = std::make_unique<qova::ClientState>();
    const auto t = qova::connection::applyTestAnswer(*state, answer);
    if (t.connectState < 0 || t.connectState > 2 ||
        state->connection.ConnectState != t.connectState)
        std::abort();
    if (t.offerUpdate && t.connectState != 2) std::abort();
    return 0;
}
