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
    bool SettingsDirty = false;
    // Set once this run read the account data (list A 0 to 14) from the service; before,
    // list A holds only what the record kept, which after a login is nothing.
    bool AccountLoaded = false;
    // Set once a failed write of the settings record was reported in this run.
    bool SettingsWriteReported = false;
    long ClientId = 0;
    std::string ServerHost;
    std::string HomeHost = QOVA_HOME_HOST;
    std::string ClientVersion = "1.06";
    std::string LineBreak = "\r\n";
};

}  // namespace qova
