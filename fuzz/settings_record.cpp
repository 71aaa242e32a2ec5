// Any bytes as a settings record: parsing never fails, and writing the lists back keeps
// the record at 1024 characters.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/core/settings_record.h"
#include "client/net/client_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qova::ClientState s;
    s.settings.SettingsRecord.assign(reinterpret_cast<const char*>(data), size);
    qova::settings::applyRecord(s);
    using namespace qova::settings;
    writeList(s.settings.SettingsRecord, kListBAt, kListBLength,
              {s.settings.SettingsExtras.begin(), s.settings.SettingsExtras.begin() + kListBItems});
    writeList(s.settings.SettingsRecord, kListAAt, kListALength,
              {s.settings.SettingsValues.begin(), s.settings.SettingsValues.begin() + kListAItems});
    if (s.settings.SettingsRecord.size() != kRecordSize) std::abort();
    return 0;
}
