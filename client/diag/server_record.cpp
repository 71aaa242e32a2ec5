#include "client/diag/server_record.h"

#include <algorithm>

#include "client/core/settings_record.h"

namespace qova::diag {

namespace {
constexpr std::size_t kClearedLength = 600;

// A record shorter than its size would be cut further by the writes below; it is filled
// out as the file reader fills a short file.
void fillOut(std::string& record) {
    if (record.size() < settings::kRecordSize) record.resize(settings::kRecordSize, '\0');
}
}  // namespace

void clearRecordStart(std::string& record) {
    fillOut(record);
    std::fill_n(record.begin(), kClearedLength, ' ');
}

void writeConnectionData(std::string& record, std::string_view host, std::string_view id) {
    using namespace settings;
    fillOut(record);
    std::fill_n(record.begin(), kIdAt + kIdLength, ' ');
    host = host.substr(0, kHostLength);
    std::copy(host.begin(), host.end(), record.begin() + kHostAt);
    id = id.substr(0, kIdLength);
    std::copy(id.begin(), id.end(), record.begin() + kIdAt);
}

}  // namespace qova::diag
