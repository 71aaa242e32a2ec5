/*
 * Turns the fixed-size settings record into the client's state and back. Loading cuts the two item
 * lists, the language, the identification and the host out of their areas, then derives the first
 * poll countdown and compares the identification with its check number. Saving lays the lists over
 * the same record, so characters outside the areas written keep what they held, and hands it to
 * writeRecordFile. parseList and writeList are the two halves of one item format and must agree on
 * it.
 */
#include "client/core/settings_record.h"

#include <algorithm>
#include <cmath>

#include "client/core/client_state.h"
#include "client/core/scheduler.h"
#include "shared/numbers.h"

namespace qova::settings {

// An empty item "<>" keeps its place, so the items after it keep their numbers. With a count of 3,
// "<a>x<b" gives "a" and "b": the x is skipped and the unclosed item ends the list.
std::vector<std::string> parseList(std::string_view area, int count) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        const std::size_t open = area.find('<', pos);
        if (open == std::string_view::npos) break;
        const std::size_t close = area.find('>', open + 1);
        if (close == std::string_view::npos) {
            items.emplace_back(area.substr(open + 1));
            break;
        }
        items.emplace_back(area.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    return items;
}

std::string recordValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '<' && c != '>') out.push_back(c);
    }
    return out;
}

// pos does not pass end, so the unsigned end - pos cannot wrap. In an area of 10, "abc" takes 5
// characters; "defgh" then needs 7 where 5 are left, so those 5 are blanked and the list ends
// there.
void writeList(std::string& record, std::size_t at, std::size_t length,
               const std::vector<std::string>& items) {
    if (record.size() < at + length) record.resize(at + length, '\0');
    std::size_t pos = at;
    const std::size_t end = at + length;
    for (const std::string& value : items) {
        const std::string item = recordValue(value);
        const std::size_t need = item.size() + 2;
        if (need > end - pos) {
            std::fill(record.begin() + static_cast<std::ptrdiff_t>(pos),
                      record.begin() + static_cast<std::ptrdiff_t>(end), ' ');
            return;
        }
        record[pos++] = '<';
        std::copy(item.begin(), item.end(), record.begin() + static_cast<std::ptrdiff_t>(pos));
        pos += item.size();
        record[pos++] = '>';
    }
}

std::string stripsp(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
    return std::string(text.substr(0, n));
}

LoadResult applyRecordLists(CoreState& s) {
    std::string& rec = s.settings.SettingsRecord;
    rec.resize(kRecordSize, '\0');
    // The view is taken after the resize, which may move the text. The language write below
    // changes one character in place, so the view stays valid.
    const std::string_view view(rec);

    const auto listA = parseList(view.substr(kListAAt, kListALength), kListAItems);
    // Items the record lacks become empty, so that nothing of an earlier load remains.
    for (int i = 0; i < kListAItems; ++i) {
        s.settings.SettingsValues[static_cast<std::size_t>(i)] =
            static_cast<std::size_t>(i) < listA.size() ? listA[static_cast<std::size_t>(i)] : "";
    }

    // Only 1 to 4 name a language of the client; any other number is taken as the first,
    // and the record keeps it until a language is chosen.
    const auto code = static_cast<unsigned char>(rec[kLanguageAt]);
    int language = 1;
    if (code == 0) {
        rec[kLanguageAt] = '\x01';
    } else if (code <= kLanguages) {
        language = code;
    }
    s.language.LanguageNumber = s.language.SelectedLanguage = language;

    const long id = readWholeNumber(view.substr(kIdAt, kIdLength));
    s.settings.ClientId = id;
    s.settings.SettingsValues[settings::kIdentificationItem] = std::to_string(id);

    s.settings.ServerHost = stripsp(view.substr(kHostAt, kHostLength));
    // The test reads the record's own first three characters; without "www" there, the stored host
    // gives way to HomeHost.
    if (view.substr(0, 3) != "www") s.settings.ServerHost = s.settings.HomeHost;

    const auto listB = parseList(view.substr(kListBAt, kListBLength), kListBItems);
    for (int i = 0; i < kListBItems; ++i) {
        s.settings.SettingsExtras[static_cast<std::size_t>(i)] =
            static_cast<std::size_t>(i) < listB.size() ? listB[static_cast<std::size_t>(i)] : "";
    }

    // The first cycle is the stored one, or the one an empty item stands for; the item
    // itself is filled at the first reload or write, when the account's cycle may be known.
    s.scheduler.CycleCountdown = scheduler::pollCycle(s);

    LoadResult result;
    // List B and ClientId must both be set by now. A record without a check number passes;
    // otherwise identification 1200 goes with 49471, since 49471 - 48271 = 1200.
    const std::string& check = s.settings.SettingsExtras[kCheckNumberItem];
    if (!check.empty()) {
        const double bound = std::nearbyint(readNumber(check) - kCheckNumberOffset);
        if (bound != static_cast<double>(s.settings.ClientId)) {
            result.checkNumberMismatch = true;
            s.settings.ClientId = 0;
        }
    }
    return result;
}

// With nothing to store this counts as success and the file is not touched.
bool savedat(CoreState& s, const std::string& path) {
    if (!s.settings.SettingsDirty) return true;
    s.settings.SettingsExtras[kCheckNumberItem] =
        " " + std::to_string(s.settings.ClientId + kCheckNumberOffset);
    // This must come before list B is laid over the record, or the file would get the item as it
    // stood before.
    scheduler::settlePollCycle(s);
    writeList(s.settings.SettingsRecord, kListBAt, kListBLength,
              {s.settings.SettingsExtras.begin(), s.settings.SettingsExtras.begin() + kListBItems});
    writeList(s.settings.SettingsRecord, kListAAt, kListALength,
              {s.settings.SettingsValues.begin(), s.settings.SettingsValues.begin() + kListAItems});
    return writeRecordFile(s.settings.SettingsRecord, path);
}

bool savelang(CoreState& s, const std::string& path) {
    s.language.LanguageNumber = s.language.SelectedLanguage;
    s.settings.SettingsRecord.resize(kRecordSize, '\0');
    s.settings.SettingsRecord[kLanguageAt] = static_cast<char>(s.language.LanguageNumber);
    const bool written = writeRecordFile(s.settings.SettingsRecord, path);
    s.settings.SettingsDirty = false;
    return written;
}

// Changes only the record, not ClientId or the file. 1200 is stored as "1200" and four blanks:
// blanking first removes the digits of a longer older number, and the copy stops at kIdLength so
// that the next area stays whole.
void writeClientId(std::string& record, long id) {
    record.resize(kRecordSize, '\0');
    std::fill_n(record.begin() + kIdAt, kIdLength, ' ');
    const std::string digits = std::to_string(id);
    std::copy_n(digits.begin(), std::min(digits.size(), kIdLength), record.begin() + kIdAt);
}

}  // namespace qova::settings
