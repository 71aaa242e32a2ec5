// Any bytes as a request to the service: the first byte picks the script, the rest are
// decoded parameters "name=value" separated by "&". One in-memory store serves a long
// run at a time, so requests build on what earlier ones stored; answering must never fail.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "service/service.h"

namespace {

qova::service::Params decode(std::string_view text) {
    qova::service::Params params;
    while (!text.empty()) {
        const std::size_t amp = std::min(text.find('&'), text.size());
        const std::string_view pair = text.substr(0, amp);
        const std::size_t eq = std::min(pair.find('='), pair.size());
        params.emplace(std::string(pair.substr(0, eq)),
                       std::string(pair.substr(std::min(eq + 1, pair.size()))));
        text.remove_prefix(std::min(amp + 1, text.size()));
    }
    return params;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qova::service::Script;
    if (size == 0) return 0;
    // The clock moves a minute per request, so that old items and the simulated
    // suppliers' delays come into play.
    static std::int64_t clock = 1700000000;
    // A fresh store now and then: one that only grows makes every request slower.
    static int requests = 0;
    static std::unique_ptr<qova::service::Service> service;
    if (requests++ % 5000 == 0)
        service = std::make_unique<qova::service::Service>(":memory:", [] { return clock; });
    clock += 60;
    constexpr Script scripts[] = {Script::Ctra, Script::Chka, Script::Ctrl, Script::Chkl};
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    (void)service->answer(scripts[data[0] % 4], decode(text));
    if (data[0] & 0x80) service->simulate();
    return 0;
}
