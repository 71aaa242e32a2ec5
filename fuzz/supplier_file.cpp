// Any bytes as the supplier file: the list of names and the address of each.
#include <cstdint>
#include <string_view>

#include "client/chat/chat_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    for (const auto& name : qova::chat::supplierNames(content))
        (void)qova::chat::supplierEmailFor(content, name);
    (void)qova::chat::supplierEmailFor(content, "");
    return 0;
}
