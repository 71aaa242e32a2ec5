// Any bytes as a connection's answer, fed in pieces whose sizes come from the input: the
// reader never holds more than its bounds, gives the same outcome and body however the
// bytes are split, and a body it calls whole is framed as announced.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/http_response.h"

namespace {

constexpr std::size_t kLargestBody = 1u << 20;

struct Read {
    qova::HttpResponseReader::Outcome outcome;
    std::string body;
    int status;
};

// `step` 0 feeds everything at once; otherwise pieces of 1 to `step` bytes.
Read readAll(std::string_view bytes, unsigned step, bool closedCleanly) {
    qova::HttpResponseReader reader(kLargestBody);
    unsigned next = 1;
    while (!bytes.empty() && !reader.done()) {
        const std::size_t n = step == 0 ? bytes.size() : std::min<std::size_t>(next, bytes.size());
        if (step != 0) next = next % step + 1;
        reader.feed(bytes.substr(0, n));
        bytes.remove_prefix(n);
        if (reader.body().size() > kLargestBody) std::abort();
    }
    if (closedCleanly) {
        reader.closed();
    } else {
        reader.broken();
    }
    if (reader.contentLength() >= 0 &&
        reader.outcome() == qova::HttpResponseReader::Outcome::Whole &&
        reader.body().size() != static_cast<std::size_t>(reader.contentLength()) &&
        reader.status() != 204 && reader.status() != 304) {
        std::abort();
    }
    return {reader.outcome(), reader.body(), reader.status()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the pieces and how the connection ends.
    const unsigned step = data[0] & 0x7F;
    const bool closedCleanly = (data[0] & 0x80) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const Read once = readAll(bytes, 0, closedCleanly);
    const Read pieces = readAll(bytes, step == 0 ? 1 : step, closedCleanly);
    if (once.outcome != pieces.outcome || once.body != pieces.body ||
        once.status != pieces.status) {
        std::abort();
    }
    return 0;
}
