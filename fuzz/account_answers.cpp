// Any bytes as an answer to the account requests and as a typed polling cycle: the values
// read never carry "<" or ">", a new identification always fits the record, and the cycle
// always lies within its limits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/account/account_data.h"
#include "shared/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qova::account;
    const std::string input(reinterpret_cast<const char*>(data), size);

    std::array<std::string, 41> values{};
    const int read = readAccountValues(input, values);
    if (read < 0 || read > kAccountValues) std::abort();
    for (const auto& item : uploadItems(values)) {
        if (item.find_first_of("<>") != std::string::npos) std::abort();
    }

    if (const auto id = readNewIdentification(input)) {
        if (id->empty() || id->size() > 8 || qova::readWholeNumber(*id) <= 0) std::abort();
    }

    const double cycle = qova::readNumber(clampCycle(input));
    if (!(cycle >= kMinCycle && cycle <= kMaxCycle)) std::abort();
    return 0;
}
