#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/settings_file.h"

namespace qova {

struct CoreState;

// The 1024-character settings record "zqiniv.dat". Positions in the comments are the
// record's own, counted from 1; the code below counts from 0.
namespace settings {

// Language numbers the client has texts and a menu item for: 1 to 4.
inline constexpr int kLanguages = 4;

// Items of list A (SettingsValues). 0 to 3 are the member's name, address, zip code and
// place (the offer form's first contact boxes); 15 to 21, 28 and 29 are kept as read.
inline constexpr int kEmailItem = 4, kGsmNumberItem = 5, kTelephoneItem = 6;
inline constexpr int kSoundItem = 7;  // "ja": the question fetch plays its sound
inline constexpr int kGsmAlertItem = 8, kEmailAlertItem = 9;
inline constexpr int kCycleCopyItem = 10;  // the account's poll cycle, a copy of list B item 0
inline constexpr int kNewQuestionsItem = 11, kNewReactionsItem = 12, kOrderConfirmationItem = 13;
// The login code as the service sends it; the login box shows it from its fifth character.
inline constexpr int kLoginCodeItem = 14;
// Items 0 to 14 are the account data: the service's account answer lists them in this order.
inline constexpr int kAccountItems = 15;
// Written by the system setup panel's check boxes and read by nothing: 22 to 27, the three
// activity boxes at 24, 25 and 26.
inline constexpr int kGsmTickItem = 22, kEmailAlertTickItem = 23, kActivityTickItem = 24,
                     kSoundTickItem = 27;
// The identification sent as ID_AV, held in memory only.
inline constexpr int kIdentificationItem = 30;

// Items of list B (SettingsExtras).
inline constexpr int kPollCycleItem = 0;     // ticks between change polls, decimal text
inline constexpr int kCycleClearedItem = 1;  // emptied whenever the setup panel sets a cycle
inline constexpr int kCheckNumberItem = 18, kProxyModeItem = 19, kProxyAddressItem = 20;

// The check number binds the identification to the record: ClientId plus this offset.
inline constexpr long kCheckNumberOffset = 48271;

// Reads up to `count` items "<" value ">" from an area. Text before an item's "<" is
// skipped; reading stops at the first missing "<". An item whose ">" is missing takes the
// rest of the area and ends the list.
std::vector<std::string> parseList(std::string_view area, int count);

// A value as the record and the packed upload keep it: without "<" and ">", which both
// would read as the bounds of an item. The one rule for every value written.
std::string recordValue(std::string_view text);

// Lays `items` over the area from its first position, each as "<" value ">" (the value as
// recordValue keeps it). Whatever
// stood beyond the last ">" stays. An item that does not fit whole is not written, and
// then the rest of the area is blanked, so that no older item behind it can be read back
// in its place and nothing spills into the neighbouring area.
void writeList(std::string& record, std::size_t at, std::size_t length,
               const std::vector<std::string>& items);

// Removes trailing blanks and NUL characters.
std::string stripsp(std::string_view text);

// What loaddat derives from the record.
struct LoadResult {
    bool checkNumberMismatch = false;  // the caller shows text 177 and drops the id
};

// loaddat without its widget steps: parses the record in `s.settings.SettingsRecord` into
// SettingsValues, SettingsExtras, LanguageNumber/SelectedLanguage (position 39 becomes
// code 1 when it is 0; a code outside 1 to 4 gives language 1), ClientId and item 30,
// ServerHost with the "www" rule, the scheduler's CycleCountdown (scheduler::pollCycle)
// and the check number. The proxy choice is the connection's (settings::applyRecord in
// client/net/connection.h). On a mismatch ClientId becomes 0 and
// item 30 keeps the identification read from the record.
LoadResult applyRecordLists(CoreState& s);

// savedat: when SettingsDirty is set, stores the check number in item 18 and the poll cycle
// an empty item 0 stands for, lays list B and then list A over the record and writes the
// file. SettingsDirty is left as it is.
bool savedat(CoreState& s, const std::string& path = kFileName);

// The language write of makelang: LanguageNumber becomes SelectedLanguage, its code goes to
// position 39 of the record and the file is written at once; SettingsDirty is cleared.
bool savelang(CoreState& s, const std::string& path = kFileName);

// Puts the identification digits into positions 31-38 (eight blanks first).
void writeClientId(std::string& record, long id);

}  // namespace settings
}  // namespace qova
