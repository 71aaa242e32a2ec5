// loaddat and savedat on the settings record: defaults, the host rule, position 39, the lists,
// proxy mode and check number.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "client/core/settings_record.h"
#include "client/net/client_state.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

using namespace settings;

// A record with the given pieces at their positions (1-based in the comments).
std::string record(const std::string& host, const std::string& id, char language,
                   const std::string& listA, const std::string& listB) {
    // Starts from NULs, so any piece passed as "" leaves its area looking never written.
    std::string r(kRecordSize, '\0');
    // The count equals the length of the new text, so the bytes are overwritten in place and the
    // record keeps its size and later positions.
    r.replace(kHostAt, host.size(), host);
    r.replace(kIdAt, id.size(), id);
    r[kLanguageAt] = language;
    r.replace(kListAAt, listA.size(), listA);
    r.replace(kListBAt, listB.size(), listB);
    return r;
}

// Runs applyRecord on a fresh state, so nothing carries over between cases. HomeHost gets a value
// of its own, which lets a test tell the fallback host from a stored one.
ClientState load(const std::string& rec, LoadResult* result = nullptr) {
    ClientState s;
    s.settings.HomeHost = "www.home.example";
    s.settings.SettingsRecord = rec;
    const LoadResult r = applyRecord(s);
    if (result) *result = r;
    return s;
}

TEST(SettingsRecord, AnEmptyRecordGivesTheDefaults) {
    ClientState s = load(std::string(kRecordSize, '\0'));
    EXPECT_EQ(s.settings.ServerHost, "www.home.example");
    EXPECT_EQ(s.settings.ClientId, 0);
    EXPECT_EQ(s.settings.SettingsValues[30], "0");
    EXPECT_EQ(s.language.LanguageNumber, 1);
    // The default is also written back into the record, so a later save stores language 1 instead
    // of a NUL.
    EXPECT_EQ(s.settings.SettingsRecord[kLanguageAt], '\x01');
    EXPECT_FALSE(s.connection.UseProxy);
    EXPECT_EQ(s.scheduler.CycleCountdown, 30);  // a poll a minute, not none
}

TEST(SettingsRecord, HostFollowsTheWwwRule) {
    struct Case {
        std::string stored;
        std::string expected;
    } cases[] = {
        {"www.qova.test", "www.qova.test"},      {"www.qova.test/app   ", "www.qova.test/app"},
        {"WWW.qova.test", "www.home.example"},   {"qova.test", "www.home.example"},
        {"  www.qova.test", "www.home.example"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load(record(c.stored, "", 1, "", "")).settings.ServerHost, c.expected)
            << c.stored;
    }
}

// Only a NUL is replaced in the record. Code 5 runs the client in language 1 while byte 5 stays
// stored, so the choice is not lost by loading.
TEST(SettingsRecord, LanguageCodeAtPosition39) {
    struct Case {
        char code;
        int language;
        char storedAfter;
    } cases[] = {
        {'\0', 1, '\x01'},
        {'\x02', 2, '\x02'},
        {'\x04', 4, '\x04'},
        // Numbers the client has no texts for are language 1; the record keeps them.
        {'\x05', 1, '\x05'},
        {'\x07', 1, '\x07'},
        {'\x08', 1, '\x08'},
        {'\x09', 1, '\x09'},
        {' ', 1, ' '},
    };
    for (const auto& c : cases) {
        ClientState s = load(record("", "", c.code, "", ""));
        EXPECT_EQ(s.language.LanguageNumber, c.language) << int(c.code);
        EXPECT_EQ(s.language.SelectedLanguage, c.language);
        EXPECT_EQ(s.settings.SettingsRecord[kLanguageAt], c.storedAfter);
    }
}

TEST(SettingsRecord, ListsReadTheirItemsInOrder) {
    // The id has no padding of its own: "42" is followed by the NULs of the record, which must not
    // disturb the number.
    ClientState s = load(record("", "42", 1, "<Jan><Main St 1>  <1234AB>", "<30><><x>"));
    EXPECT_EQ(s.settings.SettingsValues[0], "Jan");
    EXPECT_EQ(s.settings.SettingsValues[1], "Main St 1");
    EXPECT_EQ(s.settings.SettingsValues[2], "1234AB");  // blanks between items are skipped
    // Slots past the last stored item read as empty strings, so callers can index the whole list
    // without checking how much was stored.
    EXPECT_EQ(s.settings.SettingsValues[3], "");
    EXPECT_EQ(s.settings.SettingsValues[29], "");
    EXPECT_EQ(s.settings.SettingsExtras[0], "30");
    // The first item of list B is the poll cycle, and the countdown starts from it.
    EXPECT_EQ(s.scheduler.CycleCountdown, 30);
    EXPECT_EQ(s.settings.SettingsExtras[19], "");
    EXPECT_FALSE(s.connection.UseProxy);
    EXPECT_EQ(s.settings.ClientId, 42);
    // The id is held twice, as a number in ClientId and as text in slot 30.
    EXPECT_EQ(s.settings.SettingsValues[30], "42");
}

// An item opens at "<" and closes at the next ">", so "<a<b>" is the single item "a<b". At most
// three items are asked for, and fewer come back when the area holds fewer.
TEST(SettingsRecord, ParseListTable) {
    struct Case {
        std::string area;
        std::vector<std::string> items;
    } cases[] = {
        {"", {}},
        {"<a><b><c>", {"a", "b", "c"}},
        {"      <survivor>", {"survivor"}},  // an area blanked in part
        {"<a<b>", {"a<b"}},
        {"<a><unclosed", {"a", "unclosed"}},  // an item without ">" takes the rest
        {"<1><2><3><4>", {"1", "2", "3"}},    // only the items asked for
    };
    for (const auto& c : cases) EXPECT_EQ(parseList(c.area, 3), c.items) << c.area;
}

// List B is built by position: "<20>" is item 0, seventeen empty items fill 1 to 17, the check
// number is item 18, the word "proxy" item 19 and the proxy address item 20. One item more or less
// here would move all three.
TEST(SettingsRecord, ProxyModeAndCheckNumber) {
    // The check number is the client id plus a fixed offset, so this one fits id 1234 and no
    // other.
    const std::string check = "<" + std::to_string(kCheckNumberOffset + 1234) + ">";
    std::string listB = "<20>";
    for (int i = 1; i < 18; ++i) listB += "<>";
    LoadResult result;
    ClientState s =
        load(record("", "1234", 1, "", listB + check + "<proxy><10.0.0.1:3128>"), &result);
    EXPECT_TRUE(s.connection.UseProxy);
    EXPECT_EQ(s.settings.SettingsExtras[20], "10.0.0.1:3128");
    EXPECT_FALSE(result.checkNumberMismatch);
    EXPECT_EQ(s.settings.ClientId, 1234);

    // Same check number, but the id is now 1235: the sum no longer agrees, so the numeric id drops
    // to 0 while its text form survives.
    s = load(record("", "1235", 1, "", listB + check), &result);
    EXPECT_TRUE(result.checkNumberMismatch);
    EXPECT_EQ(s.settings.ClientId, 0);
    EXPECT_EQ(s.settings.SettingsValues[30], "1235");  // still sent as read

    // With no check item there is nothing to compare, so a record without one keeps its id and
    // reports no mismatch.
    s = load(record("", "777", 1, "", listB), &result);  // as the installer writes it
    EXPECT_FALSE(result.checkNumberMismatch);
    EXPECT_EQ(s.settings.ClientId, 777);
}

TEST(SettingsRecord, SavedatWritesOnlyWhenDirtyAndKeepsBytesAfterTheRecord) {
    test::TempProgramFolder folder;
    const std::string tail = "TRAILING BYTES";
    // The filler differs from anything savedat would write, so an untouched file can be told from
    // a rewritten one.
    folder.write(kFileName, std::string(kRecordSize, 'x') + tail);

    ClientState s = load(std::string(kRecordSize, '\0'));
    s.settings.SettingsDirty = false;
    // Having nothing to save counts as success, so a true result does not mean that the file was
    // written.
    ASSERT_TRUE(savedat(s));
    EXPECT_EQ(folder.read(kFileName).substr(0, 3), "xxx");

    s.settings.SettingsDirty = true;
    s.settings.ClientId = 55;
    s.settings.SettingsValues[0] = "Piet";
    s.settings.SettingsValues[14] = "CODE1234";
    ASSERT_TRUE(savedat(s));
    // savedat does not clear the flag, so a second call would write again.
    EXPECT_TRUE(s.settings.SettingsDirty);  // left for the next write
    const std::string disk = folder.read(kFileName);
    ASSERT_EQ(disk.size(), kRecordSize + tail.size());
    // Only the first kRecordSize bytes are replaced; whatever follows them in the file must
    // survive a save.
    EXPECT_EQ(disk.substr(kRecordSize), tail);
    // An empty slot is still written as "<>", because the reader finds items by counting them.
    EXPECT_EQ(disk.substr(kListAAt, 8), "<Piet><>");
    // The check number is worked out from ClientId during the save and carries a leading blank.
    // The read back below shows that this blank does no harm to the comparison.
    EXPECT_EQ(s.settings.SettingsExtras[18], " " + std::to_string(55 + kCheckNumberOffset));

    // Read back: the check number binds id 55 once it is in positions 31-38.
    writeClientId(s.settings.SettingsRecord, 55);
    // The id must be put into the record before this write; otherwise the file would hold a check
    // number for 55 beside an id area that does not say 55.
    ASSERT_TRUE(writeRecordFile(s.settings.SettingsRecord));
    ClientState again;
    again.settings.SettingsRecord = readRecordFile();
    LoadResult result = applyRecord(again);
    EXPECT_FALSE(result.checkNumberMismatch);
    EXPECT_EQ(again.settings.ClientId, 55);
    EXPECT_EQ(again.settings.SettingsValues[14], "CODE1234");
}

// A cycle item that is empty, 0 or no positive number would stop the change poll: the
// record takes the account's cycle (list A item 10) when that is a positive number, else
// 30, held to 5..65000. It is counted from the start and stored with the next write.
TEST(SettingsRecord, AMissingPollCycleTakesTheAccountsOrThirtyAndIsStored) {
    // item0 is the cycle in list B, item10 the account's cycle in list A. The limits apply to the
    // substitute only: "2" from the account is raised to 5 and "100000" lowered to 65000, but a
    // cycle of 3 in item0 stays 3.
    struct Case {
        const char* item0;
        const char* item10;
        double countdown;
        const char* stored;
    } const cases[] = {
        {"", "", 30, "30"},         {"0", "", 30, "30"},
        {"-4", "", 30, "30"},       {"abc", "", 30, "30"},
        {"", "15", 15, "15"},       {"0", "8", 8, "8"},
        {"", "2", 5, "5"},          {"", "100000", 65000, "65000"},
        {"", "0", 30, "30"},        {"", "nee", 30, "30"},
        {"", "12.5", 12.5, "12.5"}, {"20", "15", 20, "20"},
        {"3", "", 3, "3"},  // a cycle of its own is the member's, whatever it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item0) + " / " + c.item10);
        test::TempProgramFolder folder;
        std::string listA;
        // Ten empty items take slots 0 to 9, so the value added next lands in slot 10.
        for (int i = 0; i < 10; ++i) listA += "<>";
        listA += std::string("<") + c.item10 + ">";
        ClientState s = load(record("", "", 1, listA, std::string("<") + c.item0 + ">"));
        EXPECT_DOUBLE_EQ(s.scheduler.CycleCountdown, c.countdown);
        // Set by hand because savedat writes nothing while the flag is false.
        s.settings.SettingsDirty = true;
        ASSERT_TRUE(savedat(s));
        // A second state built from the file alone proves that the cycle was stored and not merely
        // kept in memory.
        ClientState back;
        back.settings.SettingsRecord = readRecordFile();
        applyRecord(back);
        EXPECT_EQ(back.settings.SettingsExtras[0], c.stored);
        EXPECT_EQ(back.settings.SettingsValues[10], c.item10);  // the account's own value stays
    }
}

TEST(SettingsRecord, TheFileIsCreatedForItsOwnerOnly) {
    // Gives the test a folder of its own; it has to exist before the call below, which takes no
    // path.
    test::TempProgramFolder folder;
    readRecordFile();
    struct stat st {};
    ASSERT_EQ(stat(kFileName, &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);  // created empty, read as NULs
}

TEST(SettingsRecord, AnExistingRecordBecomesOwnerOnlyWheneverItIsWritten) {
    test::TempProgramFolder folder;
    folder.write(kFileName, std::string(kRecordSize, '\0'));
    // chmod sets the mode exactly, where a mode given at creation would be narrowed by the umask.
    // The file is thus surely readable by others before the save.
    ASSERT_EQ(chmod(kFileName, 0644), 0);
    ClientState s = load(std::string(kRecordSize, '\0'));
    s.settings.SettingsDirty = true;
    s.settings.SettingsValues[14] = "LGN:secret12";
    ASSERT_TRUE(savedat(s));
    struct stat st {};
    ASSERT_EQ(stat(kFileName, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Brackets are removed from a value when it is written, so "a>b<c" is stored as "abc". Written as
// typed, its ">" would close the item early and the items behind it could land in the wrong slots.
TEST(SettingsRecord, AngleBracketsTypedInAValueNeverShiftTheItems) {
    struct Case {
        const char* typed;
        const char* stored;
    } const cases[] = {{"a>b<c", "abc"}, {"<ja>", "ja"}, {">", ""}, {"plain", "plain"}};
    for (const Case& c : cases) {
        ClientState s = load(std::string(kRecordSize, '\0'));
        // Each slot gets a distinct text, so a shift by even one place shows up in slots 9, 14 and
        // 15.
        for (int i = 0; i < kListAItems; ++i)
            s.settings.SettingsValues[i] = "v" + std::to_string(i);
        s.settings.SettingsValues[8] = c.typed;
        // Item 20 of list B is the proxy address, so the same rule is tried on the second list.
        s.settings.SettingsExtras[20] = c.typed;
        std::string rec = s.settings.SettingsRecord;
        writeList(
            rec, kListAAt, kListALength,
            {s.settings.SettingsValues.begin(), s.settings.SettingsValues.begin() + kListAItems});
        writeList(
            rec, kListBAt, kListBLength,
            {s.settings.SettingsExtras.begin(), s.settings.SettingsExtras.begin() + kListBItems});
        const ClientState back = load(rec);
        EXPECT_EQ(back.settings.SettingsValues[8], c.stored) << c.typed;
        EXPECT_EQ(back.settings.SettingsValues[9], "v9") << c.typed;
        EXPECT_EQ(back.settings.SettingsValues[14], "v14") << c.typed;
        EXPECT_EQ(back.settings.SettingsValues[15], "v15") << c.typed;
        EXPECT_EQ(back.settings.SettingsExtras[20], c.stored) << c.typed;
        // recordValue gives the stored form directly; it has to agree with what a write followed
        // by a read returns.
        EXPECT_EQ(recordValue(c.typed), c.stored);
    }
}

TEST(SettingsRecord, AShorterListLeavesTheOldTailWhichIsNeverReadBack) {
    std::string r = record("", "", 1, "<one><two><three>", "");
    // Only the three bytes "<1>" are written over "<on"; the remaining "e><two><three>" stays
    // behind in the area.
    writeList(r, kListAAt, kListALength, {"1"});
    EXPECT_EQ(r.substr(kListAAt, 17), "<1>e><two><three>");
    // The reader asks for just as many items as were written, which is what keeps it out of the
    // old tail. Reader and writer must therefore agree on the item count of a list.
    const auto items = parseList(std::string_view(r).substr(kListAAt, kListALength), 1);
    EXPECT_EQ(items, std::vector<std::string>{"1"});
}

TEST(SettingsRecord, AListLongerThanItsAreaNeverRunsIntoTheNextOne) {
    std::string r = record("", "", 1, "", "<keep><me>");
    // The middle item alone is longer than the area. The short "c" after it would still fit, but
    // storing it would move it up into the second slot.
    const std::vector<std::string> items = {"a", std::string(800, 'z'), "c"};
    writeList(r, kListAAt, kListALength, items);
    // List B must keep its bytes whatever is written to list A.
    EXPECT_EQ(r.substr(kListBAt, 10), "<keep><me>");
    EXPECT_EQ(r.size(), kRecordSize);
    // The item that did not fit is gone, and so is everything after it; no stale text
    // behind it can be read as the next items.
    const auto back = parseList(std::string_view(r).substr(kListAAt, kListALength), 30);
    EXPECT_EQ(back, std::vector<std::string>{"a"});

    std::string b = record("", "", 1, "", "");
    // Here the very first item is too long. The size check matters because a careless replace
    // would make the string grow beyond the record.
    writeList(b, kListBAt, kListBLength, {std::string(300, 'q')});
    EXPECT_EQ(b.size(), kRecordSize);
}

TEST(SettingsRecord, StripspRemovesTrailingBlanksAndNuls) {
    // The length is given because the literal holds NULs, at which a plain C string would end.
    // Blanks and NULs are removed in any mixture, and leading blanks stay, as the last case shows.
    EXPECT_EQ(stripsp(std::string("www.a.b  \0\0 ", 12)), "www.a.b");
    EXPECT_EQ(stripsp(std::string("  \0", 3)), "");
    EXPECT_EQ(stripsp(" a b"), " a b");
}

}  // namespace
}  // namespace qova
