// The account data (getlev's answer, makesys's upload items, the poll cycle's range, getcheck's new
// identification) read and built without windows.

#include <gtest/gtest.h>

#include "client/account/account_data.h"
#include "client/core/settings_record.h"
#include "client/net/client_state.h"

namespace qova {
namespace {

using namespace account;

// Gives each of the 41 items its own text, "old0" to "old40", so that a test can tell an item that
// was written from one that was left alone and also see whether values landed one place off.
std::array<std::string, 41> numberedValues() {
    std::array<std::string, 41> v{};
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = "old" + std::to_string(i);
    return v;
}

TEST(AccountData, ReadingTheAccountValues) {
    std::string fifteen = "QLEV=<br>";
    // Adds sixteen values, "n0" to "n15", one more than the reader may take, so that the last one
    // shows whether the limit holds.
    for (int i = 0; i < 16; ++i) fifteen += "n" + std::to_string(i) + "<br>";
    struct Case {
        const char* name;
        std::string answer;
        int read;
        std::vector<std::string> first;  // the values expected from item 0 on
    } cases[] = {
        {"three values",
         "QLEV=<br>Jan<br>Dorpsstraat 1<br>1234 AB<br>",
         3,
         {"Jan", "Dorpsstraat 1", "1234 AB", "old3"}},
        {"text before the marker", "<html>QLEV=\r\n\r\nJan<br>", 1, {"Jan", "old1"}},
        {"no marker", "Not found<br>a<br>b<br>", 0, {"old0"}},
        {"empty answer", "", 0, {"old0"}},
        {"marker at the end", "QLEV=", 0, {"old0"}},
        {"text after the last <br> is no value", "QLEV=<br>a<br>tail", 1, {"a", "old1"}},
        {"empty values", "QLEV=<br><br>x<br>", 2, {"", "x", "old2"}},
        {"only the first marker counts",
         "QLEV=<br>a<br>QLEV=<br>b<br>",
         3,
         {"a", "QLEV=", "b", "old3"}},
        {"brackets dropped", "QLEV=<br>a<b>c<br>x>y<<br>", 2, {"abc", "xy", "old2"}},
        {"at most fifteen", fifteen, 15, {"n0"}},
    };
    for (const auto& c : cases) {
        auto v = numberedValues();
        EXPECT_EQ(readAccountValues(c.answer, v), c.read) << c.name;
        // Where a list has one entry more than the values read, that entry shows that the next
        // item was not touched: after three values, item 3 is still "old3".
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(v[i], c.first[i]) << c.name;
        // Items 0 to 14 can be filled, so item 15 is the first beyond the limit and must keep its
        // text even when the answer holds sixteen values.
        EXPECT_EQ(v[15], "old15") << c.name;
    }
    auto v = numberedValues();
    readAccountValues(fifteen, v);
    // Item 14 is the last one that may be filled. Together with the check on item 15 this pins the
    // limit from both sides.
    EXPECT_EQ(v[14], "n14");
}

TEST(AccountData, UploadItemsAreValuesFourToThirteenWithoutBrackets) {
    auto v = numberedValues();
    v[4] = "a<b>@c.nl";
    v[8] = "";
    const std::vector<std::string> expected = {"ab@c.nl", "old5",  "old6",  "old7",  "",
                                               "old9",    "old10", "old11", "old12", "old13"};
    EXPECT_EQ(uploadItems(v), expected);
}

// The number at the start of the typed text counts and what follows is dropped, so " 30s" gives
// "30". Text without a number ends at the lower bound, like a number that is too small. A fraction
// inside the range is kept, while "65000.5" is already above it and becomes "65000".
TEST(AccountData, PollingCycleIsHeldTo5Through65000) {
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"3", "5"},         {"70000", "65000"}, {"12.5", "12.5"}, {"30", "30"},
        {"5", "5"},         {"65000", "65000"}, {"", "5"},        {"abc", "5"},
        {"-40", "5"},       {" 30s", "30"},     {"+60", "60"},    {"65000.5", "65000"},
        {"12.34", "12.34"},
    };
    for (const auto& c : cases) EXPECT_EQ(clampCycle(c.typed), c.stored) << c.typed;
}

// Both markers must be present, in either order. The identification is what stands between
// "<LEVUP=" and the next ">", and it must be one to eight digits and not zero.
TEST(AccountData, ReadingANewIdentification) {
    struct Case {
        const char* answer;
        std::optional<std::string> id;
    } cases[] = {
        {"<NEW><LEVUP=42>", "42"},
        {"<LEVUP=42> ... <NEW>", "42"},
        {"x<NEW>y<LEVUP=12345678>z", "12345678"},
        {"<LEVUP=42>", std::nullopt},              // no "<NEW>"
        {"<NEW>", std::nullopt},                   // no "<LEVUP="
        {"<NEW><LEVUP=42", std::nullopt},          // no closing ">"
        {"<NEW><LEVUP=>", std::nullopt},           // nothing to store
        {"<NEW><LEVUP=0>", std::nullopt},          // would mean no identification
        {"<NEW><LEVUP=4a2>", std::nullopt},        // not all digits
        {"<NEW><LEVUP= 42>", std::nullopt},        // a blank is no digit
        {"<NEW><LEVUP=123456789>", std::nullopt},  // longer than the record's 8 places
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(readNewIdentification(c.answer), c.id) << c.answer;
}

TEST(AccountData, TheIdentificationReplacesPositions31To38Only) {
    std::string record(settings::kRecordSize, 'x');
    // The old identification fills all eight places, so a shorter new one that was not padded
    // would leave old digits behind.
    record.replace(settings::kIdAt, 8, "12345678");
    putIdentification(record, "42");
    // The ten characters are one before the field, its eight places and one after. "42" must be
    // followed by six blanks, and the "x" on either side shows that nothing was written outside
    // the field.
    EXPECT_EQ(record.substr(settings::kIdAt - 1, 10), "x42      x");
    EXPECT_EQ(record.size(), settings::kRecordSize);
}

TEST(AccountData, TickRecords) {
    struct Case {
        TickBox box;
        int item;
    } cases[] = {
        {TickBox::Gsm, 22},       {TickBox::EmailAlert, 23}, {TickBox::Activity0, 24},
        {TickBox::Activity1, 25}, {TickBox::Activity2, 26},  {TickBox::Sound, 27},
    };
    for (const auto& c : cases) {
        // Each box starts from a fresh state, so a value or a dirty flag left by the box before
        // cannot satisfy the checks.
        ClientState s;
        recordTick(s, c.box, true);
        EXPECT_EQ(s.settings.SettingsValues[static_cast<std::size_t>(c.item)], "ja") << c.item;
        EXPECT_TRUE(s.settings.SettingsDirty);
        recordTick(s, c.box, false);
        EXPECT_EQ(s.settings.SettingsValues[static_cast<std::size_t>(c.item)], "nee") << c.item;
    }
}

// The panel is filled from items in the lower range, such as 7 for the sound, whereas recordTick
// writes to items 22 to 27. The comparison with "ja" is exact: "JA", "nee" and an empty value
// leave their boxes clear.
TEST(AccountData, FillingThePanelTicksOnlyForJa) {
    ClientState s;
    s.settings.SettingsValues[7] = "ja";
    s.settings.SettingsValues[9] = "JA";
    s.settings.SettingsValues[12] = "nee";
    s.settings.SettingsValues[13] = "";
    const SetupForm f = formFromValues(s);
    EXPECT_TRUE(f.sound);
    EXPECT_FALSE(f.emailAlert);
    EXPECT_FALSE(f.newReactions);
    EXPECT_FALSE(f.orderConfirmation);
}

}  // namespace
}  // namespace qova
