#pragma once

#include <array>
#include <string>

namespace qova {

// The settings record and what derives from it. The record's layout and its load and save
// are the settings record's (client/core/settings_record.h), its one writer of the record
// itself; the panels that edit items of the lists (account, diag, shell, the offer form)
// set SettingsDirty, and the next save stores them.
struct Settings {
    std::string SettingsRecord = std::string(1024, '\0');
    std::array<std::string, 41> SettingsValues{};  // list A; 0 to 29 stored, 30 = ID_AV text
    std::array<std::string, 31> SettingsExtras{};  // list B; 0 to 20 stored
    int SettingsDirty = 0;
    // 1 once this run read the account data (list A 0 to 14) from the service; before,
    // list A holds only what the record kept, which after a login is nothing.
    int AccountLoaded = 0;
    // 1 once a failed write of the settings record was reported in this run.
    int SettingsWriteReported = 0;
    long ClientId = 0;
    std::string ServerHost;
    std::string HomeHost = QOVA_HOME_HOST;
    std::string ClientVersion = "1.06";
    std::string LineBreak = "\r\n";
};

}  // namespace qova
