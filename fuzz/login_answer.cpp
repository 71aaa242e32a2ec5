// Any bytes as the login answer, and as the stored code the login box is filled from.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/core/login.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)qova::login::readAnswer(text);
    (void)qova::login::sendable(qova::login::prefill(text));
    return 0;
}
