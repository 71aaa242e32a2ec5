#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/scheduler.h"
#include "client/core/settings_record.h"

namespace qova {

struct ClientState;

// The account data exchanged with the service and the values the system setup panel edits.
// Text is single-byte Windows-1252, as in ClientState.
namespace account {

// Items of SettingsValues, as the settings record names them.
inline constexpr int kEmail = settings::kEmailItem, kGsmNumber = settings::kGsmNumberItem,
                     kTelephone = settings::kTelephoneItem, kSound = settings::kSoundItem,
                     kGsmAlert = settings::kGsmAlertItem, kEmailAlert = settings::kEmailAlertItem,
                     kCycle = settings::kCycleCopyItem, kNewQuestions = settings::kNewQuestionsItem,
                     kNewReactions = settings::kNewReactionsItem,
                     kOrderConfirmation = settings::kOrderConfirmationItem,
                     kLoginCode = settings::kLoginCodeItem;
inline constexpr int kAccountValues =
    settings::kAccountItems;  // items 0 to 14 come from the service
inline constexpr int kFirstUploaded = kEmail, kLastUploaded = kOrderConfirmation;

// Limits of the polling cycle, in scheduler ticks.
inline constexpr double kMinCycle = scheduler::kMinCycle, kMaxCycle = scheduler::kMaxCycle;

inline const char* yesNo(bool ticked) {
    return ticked ? "ja" : "nee";
}

// An account value without "<" and ">": every value is kept between "<" and ">", both in
// the settings record and in the packed form the service reads, so either would break it.
// The rule is the settings record's own (settings::recordValue).
std::string accountValue(std::string_view text);

// getlev's answer: after the first "QLEV=" and the 4-character line break behind it, up to
// 15 values each ended by "<br>" go into values 0 upwards, without "<" and ">". Text after
// the last "<br>" is not a value. Returns how many values were read; without the marker
// nothing changes.
int readAccountValues(std::string_view answer, std::array<std::string, 41>& values);

// The items of the Update's packed value: values 4 to 13 in order, without "<" and ">".
std::vector<std::string> uploadItems(const std::array<std::string, 41>& values);

// The typed polling cycle as stored: read as a number, held to 5..65000, as decimal text
// without sign or leading blank ("12.5" stays "12.5").
std::string clampCycle(std::string_view typed);

// getcheck's answer: the identification between "<LEVUP=" and the next ">", provided the
// answer holds "<NEW>". Only 1 to 8 digits with a value above 0 are an identification:
// the record has 8 places for it, and 0 would mean the client has none.
std::optional<std::string> readNewIdentification(std::string_view answer);

// Blanks positions 31-38 of the record and writes the identification from position 31.
void putIdentification(std::string& record, std::string_view id);

// The check boxes of the panel that leave a tick record.
enum class TickBox { Gsm, EmailAlert, Activity0, Activity1, Activity2, Sound };

// The settings value a check box's tick record goes to (22 to 27).
int tickRecordItem(TickBox box);

// A check box changed state: its tick record becomes "ja" or "nee" and the settings are
// marked changed.
void recordTick(ClientState& state, TickBox box, bool ticked);

// What the panel's controls hold, as far as makesys reads them.
struct SetupForm {
    std::string cycle;               // tsys(0)
    std::string gsmNumber;           // tsys(1)
    std::string email;               // tsys(2)
    std::string telephone;           // tsys(3)
    std::string gsmAlert;            // tgsm
    bool sound = false;              // chksnd
    bool emailAlert = false;         // chkema
    bool newReactions = false;       // chkact(1)
    bool orderConfirmation = false;  // chkact(2)
};

// The controls filled from the settings values, each check box ticked exactly when its
// value is "ja".
SetupForm formFromValues(const ClientState& state);

// The panel's values one by one, for comparing what the member changed with what the
// service holds.
enum class SetupField {
    Cycle,
    GsmNumber,
    Email,
    Telephone,
    GsmAlert,
    Sound,
    EmailAlert,
    NewReactions,
    OrderConfirmation
};
inline constexpr SetupField kSetupFields[] = {
    SetupField::Cycle,      SetupField::GsmNumber,    SetupField::Email,
    SetupField::Telephone,  SetupField::GsmAlert,     SetupField::Sound,
    SetupField::EmailAlert, SetupField::NewReactions, SetupField::OrderConfirmation};

// The fields in which two fillings of the panel differ, in the panel's order.
std::vector<SetupField> differingFields(const SetupForm& a, const SetupForm& b);

// What the Update sends when the service's values were read again just before: the fields
// the member changed since the panel was filled (`filled` against `typed`) over what the
// service holds now (`held`); the others as the service holds them.
SetupForm overlayChanges(const SetupForm& filled, const SetupForm& typed, const SetupForm& held);

// The language text that labels a field in the panel.
int fieldLabelText(SetupField field);

// A field's value as shown in a message: the text, or for a tick box `on` or `off`.
std::string fieldValue(const SetupForm& form, SetupField field, const std::string& on,
                       const std::string& off);

// The message before an upload over values changed elsewhere: `intro`, one line per value
// ("label: value"), and `question`.
inline constexpr int kNewerDataText = 61, kSendOverNewerText = 62, kOnText = 68, kOffText = 69;
std::string newerValuesMessage(const std::string& intro,
                               const std::vector<std::pair<std::string, std::string>>& values,
                               const std::string& question);

// makesys without the save: the cycle goes to SettingsExtras 0 and value 10 (extras 1
// emptied), the texts to values 4, 5, 6 and 8, the check boxes to 7, 9, 12 and 13. Value
// 11 is left alone.
void applyForm(ClientState& state, const SetupForm& form);

}  // namespace account
}  // namespace qova
