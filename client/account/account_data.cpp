/*
 * Turns the service's text answers into SettingsValues, and SettingsValues into the panel's form
 * and the upload list. Incoming text goes through readAccountValues or readNewIdentification;
 * outgoing data goes from a SetupForm through applyForm into the values and from there through
 * uploadItems. The functions hold no state of their own: they work on the ClientState, arrays or
 * record handed to them. A SetupForm is compared and merged field by field, with textOf and tickOf
 * as the single mapping from a SetupField to its member.
 */
#include "client/account/account_data.h"

#include <algorithm>

#include "client/core/settings_record.h"
#include "client/net/client_state.h"
#include "shared/numbers.h"

namespace qova::account {

// Both directions use this one rule: readAccountValues on what arrives and uploadItems on what
// leaves.
std::string accountValue(std::string_view text) {
    return settings::recordValue(text);
}

// Values are written as they are found, so an answer that stops early has already replaced the
// first slots. The caller must therefore check that the answer is whole before calling. Example:
// "QLEV=<br>a<br>b" starts at position 9, stores "a" in value 0, finds no end for "b" and returns
// 1.
int readAccountValues(std::string_view answer, std::array<std::string, 41>& values) {
    static constexpr std::string_view kMarker = "QLEV=";
    static constexpr std::string_view kEnd = "<br>";
    const std::size_t marker = answer.find(kMarker);
    if (marker == std::string_view::npos) return 0;
    // The marker is followed by a line break "<br>" before the first value.
    std::size_t pos = marker + kMarker.size() + kEnd.size();
    int read = 0;
    // An answer that ends right after the marker puts pos beyond its size, and this test then
    // stops the loop before substr could throw. Two "<br>" in a row count as an empty value, which
    // still takes its slot and keeps the later ones aligned.
    while (read < kAccountValues && pos < answer.size()) {
        const std::size_t end = answer.find(kEnd, pos);
        if (end == std::string_view::npos) break;
        values[static_cast<std::size_t>(read)] = accountValue(answer.substr(pos, end - pos));
        ++read;
        pos = end + kEnd.size();
    }
    return read;
}

// The values are filtered again because applyForm stores the typed text as it is. The order is
// fixed, so updateAccount can also compare two of these lists to see whether an upload was stored.
std::vector<std::string> uploadItems(const std::array<std::string, 41>& values) {
    std::vector<std::string> items;
    for (int i = kFirstUploaded; i <= kLastUploaded; ++i) {
        items.push_back(accountValue(values[static_cast<std::size_t>(i)]));
    }
    return items;
}

// Out-of-range input moves to the nearer limit instead of being refused: "2" is stored as 5 and
// "70000" as 65000.
std::string clampCycle(std::string_view typed) {
    return scheduler::cycleText(std::clamp(readNumber(typed), kMinCycle, kMaxCycle));
}

// "<NEW>" may stand anywhere in the answer, before or after the identification. The digits are
// returned as sent, so "<NEW><LEVUP=00001234>" gives "00001234" with its zeros, while "<LEVUP=0>",
// an empty one or one with a letter gives nothing.
std::optional<std::string> readNewIdentification(std::string_view answer) {
    static constexpr std::string_view kLevUp = "<LEVUP=";
    if (answer.find("<NEW>") == std::string_view::npos) return std::nullopt;
    const std::size_t marker = answer.find(kLevUp);
    if (marker == std::string_view::npos) return std::nullopt;
    const std::size_t start = marker + kLevUp.size();
    const std::size_t close = answer.find('>', start);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view id = answer.substr(start, close - start);
    const bool digits =
        !id.empty() && id.size() <= settings::kIdLength &&
        std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
    // The digit test comes first, so readWholeNumber only gets short, purely numeric text.
    if (!digits || readWholeNumber(id) == 0) return std::nullopt;
    return std::string(id);
}

// The resize comes first because the writes below need the positions to exist; a short record is
// filled up with null characters. Blanking the whole place keeps digits of a longer predecessor
// from staying behind: "123" over "98765432" leaves "123" and five blanks. A longer id is cut to
// the place.
void putIdentification(std::string& record, std::string_view id) {
    record.resize(settings::kRecordSize, '\0');
    std::fill_n(record.begin() + settings::kIdAt, settings::kIdLength, ' ');
    std::copy_n(id.begin(), std::min(id.size(), settings::kIdLength),
                record.begin() + settings::kIdAt);
}

// The three activity boxes have consecutive slots. The return after the switch is reached only by
// a value outside the enumerators.
int tickRecordItem(TickBox box) {
    switch (box) {
        case TickBox::Gsm:
            return settings::kGsmTickItem;
        case TickBox::EmailAlert:
            return settings::kEmailAlertTickItem;
        case TickBox::Activity0:
            return settings::kActivityTickItem;
        case TickBox::Activity1:
            return settings::kActivityTickItem + 1;
        case TickBox::Activity2:
            return settings::kActivityTickItem + 2;
        case TickBox::Sound:
            return settings::kSoundTickItem;
    }
    return settings::kGsmTickItem;
}

// This changes the tick record only. The value that is uploaded, such as kSound, is written later
// by applyForm from the box itself.
void recordTick(ClientState& state, TickBox box, bool ticked) {
    state.settings.SettingsValues[static_cast<std::size_t>(tickRecordItem(box))] = yesNo(ticked);
    state.settings.SettingsDirty = true;
}

// The comparison with "ja" is exact, so an empty or unknown value leaves the box unticked.
SetupForm formFromValues(const ClientState& state) {
    const auto& v = state.settings.SettingsValues;
    SetupForm form;
    form.cycle = v[kCycle];
    form.gsmNumber = v[kGsmNumber];
    form.email = v[kEmail];
    form.telephone = v[kTelephone];
    form.gsmAlert = v[kGsmAlert];
    form.sound = v[kSound] == "ja";
    form.emailAlert = v[kEmailAlert] == "ja";
    form.newReactions = v[kNewReactions] == "ja";
    form.orderConfirmation = v[kOrderConfirmation] == "ja";
    return form;
}

// The cycle is clamped once and the same text goes to both of its places, so they cannot disagree.
// SettingsDirty is not touched here; makesys sets it after this call.
void applyForm(ClientState& state, const SetupForm& form) {
    auto& v = state.settings.SettingsValues;
    const std::string cycle = clampCycle(form.cycle);
    state.settings.SettingsExtras[settings::kPollCycleItem] = cycle;
    state.settings.SettingsExtras[settings::kCycleClearedItem].clear();
    v[kCycle] = cycle;
    v[kEmail] = form.email;
    v[kGsmNumber] = form.gsmNumber;
    v[kTelephone] = form.telephone;
    v[kGsmAlert] = form.gsmAlert;
    v[kSound] = yesNo(form.sound);
    v[kEmailAlert] = yesNo(form.emailAlert);
    v[kNewReactions] = yesNo(form.newReactions);
    v[kOrderConfirmation] = yesNo(form.orderConfirmation);
}

namespace {

// Each field's member in the form: the texts, then the tick boxes.
std::string SetupForm::*textOf(SetupField field) {
    // A tick box field gives a null member pointer, which is how callers tell the two kinds apart.
    switch (field) {
        case SetupField::Cycle:
            return &SetupForm::cycle;
        case SetupField::GsmNumber:
            return &SetupForm::gsmNumber;
        case SetupField::Email:
            return &SetupForm::email;
        case SetupField::Telephone:
            return &SetupForm::telephone;
        case SetupField::GsmAlert:
            return &SetupForm::gsmAlert;
        default:
            return nullptr;
    }
}

bool SetupForm::*tickOf(SetupField field) {
    switch (field) {
        case SetupField::Sound:
            return &SetupForm::sound;
        case SetupField::EmailAlert:
            return &SetupForm::emailAlert;
        case SetupField::NewReactions:
            return &SetupForm::newReactions;
        case SetupField::OrderConfirmation:
            return &SetupForm::orderConfirmation;
        default:
            return nullptr;
    }
}

// The tick pointer is used without a test, so a new SetupField must be added to textOf or tickOf
// before it is compared.
bool sameField(const SetupForm& a, const SetupForm& b, SetupField field) {
    if (const auto text = textOf(field)) return a.*text == b.*text;
    const auto tick = tickOf(field);
    return a.*tick == b.*tick;
}

void copyField(SetupForm& to, const SetupForm& from, SetupField field) {
    if (const auto text = textOf(field)) {
        to.*text = from.*text;
    } else if (const auto tick = tickOf(field)) {
        to.*tick = from.*tick;
    }
}

}  // namespace

// Follows kSetupFields, so a field missing from that list is never reported as different, nor
// merged by overlayChanges.
std::vector<SetupField> differingFields(const SetupForm& a, const SetupForm& b) {
    std::vector<SetupField> out;
    for (SetupField f : kSetupFields) {
        if (!sameField(a, b, f)) out.push_back(f);
    }
    return out;
}

// Starts from held and copies over only what the member changed. With the cycle filled as 60,
// typed as 60 and held as 90, the result is 90; had 30 been typed, it would be 30. On a conflict
// the member's value wins.
SetupForm overlayChanges(const SetupForm& filled, const SetupForm& typed, const SetupForm& held) {
    SetupForm out = held;
    for (SetupField f : differingFields(filled, typed)) copyField(out, typed, f);
    return out;
}

// These are positions in the TextTable and must match the numbers the panel's constructor gives
// its captions, such as 83 for the Gsm alert and 85 for the sound, so that a message names a field
// as the panel does.
int fieldLabelText(SetupField field) {
    switch (field) {
        case SetupField::Cycle:
            return 90;
        case SetupField::GsmNumber:
            return 92;
        case SetupField::Email:
            return 93;
        case SetupField::Telephone:
            return 94;
        case SetupField::GsmAlert:
            return 83;
        case SetupField::Sound:
            return 85;
        case SetupField::EmailAlert:
            return 84;
        case SetupField::NewReactions:
            return 81;
        case SetupField::OrderConfirmation:
            return 82;
    }
    return 90;
}

// An empty `on` or `off` text falls back to the English word, so a missing translation still shows
// a state.
std::string fieldValue(const SetupForm& form, SetupField field, const std::string& on,
                       const std::string& off) {
    if (const auto text = textOf(field)) return form.*text;
    return form.*tickOf(field) ? (on.empty() ? "on" : on) : (off.empty() ? "off" : off);
}

// One blank line separates the intro from the values and another the values from the question. The
// pair "Sound" and "on" becomes the line "Sound: on". An empty intro or question is replaced by
// the English one.
std::string newerValuesMessage(const std::string& intro,
                               const std::vector<std::pair<std::string, std::string>>& values,
                               const std::string& question) {
    std::string text = intro.empty() ? "Your account data on the QOVA server were changed "
                                       "elsewhere since this window was filled. The server now "
                                       "holds:"
                                     : intro;
    text += "\n";
    for (const auto& [label, value] : values) text += "\n" + label + ": " + value;
    text += "\n\n";
    text += question.empty() ? "Only the values you changed here are sent; the others stay as "
                               "the server holds them. Send your changes?"
                             : question;
    return text;
}

}  // namespace qova::account
