// The loader of the language file and the reader of the help file on small made-up files.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shared/help_reader.h"
#include "shared/text_table.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

// A complete section as the shipped file writes it: the marker, then one item a line with
// its number in front. Text k reads "language.k", text 108 "OK", unless given.
std::string section(int language, const std::map<int, std::string>& texts = {}) {
    // The remark behind the marker lies outside the angle brackets, so the loader must not take it
    // for an item.
    std::string s = "[" + std::to_string(language) + "] remark\r\n";
    for (int k = 0; k < kLanguageItems; ++k) {
        std::string text = std::to_string(language) + "." + std::to_string(k);
        // Text 108 decides what the loader returns, so a generated section says "OK" by default
        // and a case can override it.
        if (k == 108) text = "OK";
        if (const auto given = texts.find(k); given != texts.end()) text = given->second;
        char number[8];
        std::snprintf(number, sizeof number, "%03d ", k);
        // The brackets make the right side a std::string first; two plain character arrays could
        // not be added. The number is for human readers, since items are counted by position.
        s += number + ("<" + text + ">\r\n");
    }
    return s;
}

// Blank filler that puts what follows at byte `offset` of the file.
std::string padTo(const std::string& before, std::size_t offset) {
    // `before` must not be longer than offset: the subtraction is unsigned, and a negative result
    // would wrap to a huge length and make the string constructor throw.
    return before + std::string(offset - before.size(), ' ');
}

// One slot of the table and the text it must hold after the load.
struct Slot {
    int slot;
    std::string text;
};

// captionsEnabled is the expected return value. It is true only where slot 108 ends up as exactly
// "OK"; "ok" and "OK " both give false.
struct LoaderCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no language file
    int language;
    bool captionsEnabled;
    std::vector<Slot> expected;
    bool fileRemains;
};

TEST(LanguageLoader, Cases) {
    const std::string one = section(1);

    // "[3]" whose "]" is the first byte of the second block.
    const std::string split = padTo(one, kFileBlockSize - 2) + section(3);

    // Two outcomes must be kept apart. When no section is found, slot 0 keeps its old text and
    // built-in texts such as "NO" in slot 108 are used. When a section is found but ends early,
    // the slots it lacks become empty, slot 108 included, and no built-in text fills them.
    const LoaderCase cases[] = {
        {"section in the first block",
         one + section(2),
         2,
         true,
         {{0, "2.0"}, {200, "2.200"}},
         true},
        {"section in the second block",
         padTo(one + section(2), kFileBlockSize + 100) + section(3),
         3,
         true,
         {{0, "3.0"}, {200, "3.200"}},
         true},
        {"marker split by the block boundary",
         split,
         3,
         false,
         {{0, "before"}, {108, "NO"}, {101, "Testing connection"}},
         true},
        {"line break inside an item",
         section(1, {{5, "two\r\nlines"}}),
         1,
         true,
         {{5, "two\r\nlines"}, {6, "1.6"}},
         true},
        {"remarks before the marker and after items",
         "notes\r\n" + section(1, {{0, "zero"}}),
         1,
         true,
         {{0, "zero"}, {1, "1.1"}},
         true},
        {"an item may hold a \"<\"", section(1, {{7, "a<b"}}), 1, true, {{7, "a<b"}}, true},
        {"the first of two equal markers counts",
         section(2) + section(2, {{0, "x"}}),
         2,
         true,
         {{0, "2.0"}},
         true},
        {"text 108 in lower case",
         section(1, {{108, "ok"}}),
         1,
         false,
         {{0, "1.0"}, {108, "ok"}},
         true},
        {"text 108 with a trailing blank",
         section(1, {{108, "OK "}}),
         1,
         false,
         {{108, "OK "}},
         true},
        {"section missing",
         one,
         4,
         false,
         {{0, "before"}, {6, "Your client information on the QOVA server"}},
         true},
        {"section cut short leaves the rest empty",
         "[1]<a><b>",
         1,
         false,
         {{0, "a"}, {1, "b"}, {2, ""}, {108, ""}},
         true},
        {"empty file is deleted", std::string(), 1, false, {{0, "before"}, {108, "NO"}}, false},
        {"no file is not created", std::nullopt, 1, false, {{116, "Are you sure ?  "}}, false},
        {"language number 0 has no section", one, 0, false, {{0, "before"}}, true},
    };
    for (const auto& c : cases) {
        test::TempProgramFolder folder;
        // Without this write there is no file at all, which differs from an empty one: the loader
        // deletes an empty file but does not create a missing one.
        if (c.file) folder.write(kLanguageFileName, *c.file);
        TextTable table;
        table.set(0, "before");  // a load that finds no section leaves the slot as it was
        EXPECT_EQ(loadLanguageTexts(table, c.language, BuiltInTexts::Client), c.captionsEnabled)
            << c.name;
        for (const auto& [slot, text] : c.expected) {
            EXPECT_EQ(table[slot], text) << c.name << ", text " << slot;
        }
        EXPECT_EQ(folder.exists(kLanguageFileName), c.fileRemains) << c.name;
    }
}

// With no language file both tables get built-in texts. Slots 6, 7 and 115 are filled for the
// client alone, while slot 116 is the same in both.
TEST(LanguageLoader, InstallerStoresOnlyItsOwnBuiltInTexts) {
    test::TempProgramFolder folder;
    TextTable installer, client;
    EXPECT_FALSE(loadLanguageTexts(installer, 1, BuiltInTexts::Installer));
    EXPECT_FALSE(loadLanguageTexts(client, 1, BuiltInTexts::Client));
    for (int slot : {6, 7, 115}) {
        EXPECT_TRUE(installer[slot].empty()) << slot;
        EXPECT_FALSE(client[slot].empty()) << slot;
    }
    EXPECT_EQ(installer[116], client[116]);
}

// A text of nullopt means that the topic was not found; an empty string means that it was found
// with nothing in it.
struct HelpCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no help file
    int language;
    int topic;
    std::optional<std::string> text;
};

// A topic's text runs from behind its "[number]" to the next "[" or to the end of the file. This
// is why most samples close with a lone "[".
TEST(HelpReader, Cases) {
    const std::string two = "[LNG1][0]one-0[1]one-1[LNG2][0]two-0[1]two-1\r\n[LNG3][0]three-0[";
    // A whole block of blanks pushes the second header out of the first block, where it is not
    // seen. The lookup then starts at the fifth byte, the "1" of "[LNG1]", and the first "[0]"
    // after it gives "first". In "[0]skip[0]taken[" the same start passes over the first "[0]".
    const std::string lateSecond =
        std::string("[LNG1][0]first[") + std::string(kFileBlockSize, ' ') + "[LNG2][0]second[";

    const HelpCase cases[] = {
        {"topic of the language", two, 2, 0, "two-0"},
        {"last topic ends before the next header", two, 2, 1, "two-1\r\n"},
        {"line breaks kept", "[LNG1][3]a\r\nb\r\n\r\nc[", 1, 3, "a\r\nb\r\n\r\nc"},
        {"header beyond the first block: the first section answers", lateSecond, 2, 0, "first"},
        {"header missing: the lookup starts at the fifth byte", "[0]skip[0]taken[", 1, 0, "taken"},
        {"topic missing", two, 1, 9, std::nullopt},
        {"topic with no bracket after it runs to the end", "[LNG1][9]open end", 1, 9, "open end"},
        {"empty topic", "[LNG1][0][1]x[", 1, 0, ""},
        {"empty file", std::string(), 1, 0, std::nullopt},
        {"no file", std::nullopt, 1, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        test::TempProgramFolder folder;
        // For the nullopt case nothing is written, so the file found after the call can only come
        // from the reader itself.
        if (c.file) folder.write(kHelpFileName, *c.file);
        EXPECT_EQ(readHelpTopic(c.language, c.topic), c.text) << c.name;
        // The reader's opening leaves an empty file behind, unlike the language loader.
        EXPECT_TRUE(folder.exists(kHelpFileName)) << c.name;
    }
}

}  // namespace
}  // namespace qova
