// The shipped language and help files: every section and topic loads, and the texts have the
// forms that the windows rely on.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/chat/chat_text.h"
#include "client/help/help_caption.h"
#include "shared/byte_file.h"
#include "shared/cp1252.h"
#include "shared/help_reader.h"
#include "shared/text_table.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

constexpr int kLanguages[] = {1, 2, 3, 4};

// Slots that some window or message reads, as ranges. 194 to 198 are left out: the
// installer's language list ends at the first empty name, so they must stay empty.
const std::vector<std::pair<int, int>> kSlotsInUse = {
    {0, 3},     {5, 7},     {10, 24},   {26, 45},   {48, 48},   {50, 51},   {55, 56},
    {70, 74},   {80, 85},   {88, 96},   {98, 106},  {108, 108}, {115, 117}, {124, 137},
    {150, 155}, {157, 158}, {160, 163}, {168, 193}, {199, 200},
};

// Items of one section, counted straight from the file: the bracketed parts between the
// section's marker and the next marker.
int countItems(const std::string& file, int language) {
    const std::size_t marker = file.find("[" + std::to_string(language) + "]");
    if (marker == std::string::npos) return -1;
    const std::size_t end = file.find('[', marker + 1);
    int items = 0;
    for (std::size_t at = file.find('<', marker); at < end; at = file.find('<', at)) {
        const std::size_t close = file.find('>', at);
        if (close == std::string::npos || close > end) break;
        ++items;
        at = close + 1;
    }
    return items;
}

// The words the chat window puts after "E-mail" and "Name": from the blank after the third
// character past text 180's first blank to the end.
std::string chatTail(const std::string& text180) {
    const std::size_t blank = text180.find(' ');
    if (blank == std::string::npos || blank + 3 >= text180.size()) return {};
    const std::string rest = text180.substr(blank + 3);
    const std::size_t next = rest.find(' ');
    return next == std::string::npos ? std::string() : rest.substr(next);
}

class ShippedFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.copyDataFile(kLanguageFileName);
        folder.copyDataFile(kHelpFileName);
    }
    test::TempProgramFolder folder;
};

TEST_F(ShippedFiles, EverySectionLoadsWith201ItemsAndAllTextsInUse) {
    const std::string file = folder.read(kLanguageFileName);
    for (int language : kLanguages) {
        SCOPED_TRACE(language);
        TextTable table;
        ASSERT_TRUE(loadLanguageTexts(table, language, BuiltInTexts::Client));
        EXPECT_EQ(countItems(file, language), kLanguageItems);
        for (const auto& [first, last] : kSlotsInUse) {
            for (int slot = first; slot <= last; ++slot) EXPECT_FALSE(table[slot].empty()) << slot;
        }
        EXPECT_TRUE(table[194].empty());
        EXPECT_EQ(table[200], "1");
    }
}

// The shipped file is made from data/src/zqlngv.txt by make_data.py; a source edited without
// running it would ship the old texts.
TEST_F(ShippedFiles, TheLanguageFileHoldsEveryTextOfItsSource) {
    const std::string source =
        readBytes(std::string(QOVA_SOURCE_DIR) + "/data/src/zqlngv.txt", 0, 1 << 20);
    ASSERT_FALSE(source.empty());
    TextTable table;
    int language = 0;
    int compared = 0;
    std::size_t at = 0;
    while (at < source.size()) {
        std::size_t end = source.find('\n', at);
        if (end == std::string::npos) end = source.size();
        const std::string line = source.substr(at, end - at);
        at = end + 1;
        if (line.size() > 2 && line[0] == '[' && line[2] == ']') {
            language = line[1] - '0';
            table = TextTable();
            ASSERT_TRUE(loadLanguageTexts(table, language, BuiltInTexts::Client)) << language;
        } else if (line.size() > 5 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                   line[3] == ' ' && line[4] == '<' && line.back() == '>') {
            const int slot = std::stoi(line.substr(0, 3));
            const std::string text = toCp1252(QString::fromUtf8(line.substr(5, line.size() - 6)));
            EXPECT_EQ(table[slot], text) << "language " << language << ", slot " << slot;
            ++compared;
        }
    }
    EXPECT_GT(compared, 4 * 100);
}

TEST_F(ShippedFiles, TextsHaveTheFormsTheWindowsCutThemInto) {
    for (int language : kLanguages) {
        SCOPED_TRACE(language);
        TextTable t;
        ASSERT_TRUE(loadLanguageTexts(t, language, BuiltInTexts::Client));
        // Captions used without their first character: the help caption, the program item
        // and the chat window's title.
        for (int slot : {2, 3, 100, 160, 161, 162, 163}) EXPECT_EQ(t[slot].front(), '&') << slot;
        // The conversation headers replace exactly the service's markers.
        EXPECT_EQ(t[98].size(), std::string("beantwoord op").size());
        EXPECT_EQ(t[99].size(), std::string("vervolgreactie").size());
        EXPECT_EQ(chatTail(t[180]).front(), ' ');
        EXPECT_GT(chatTail(t[180]).size(), 1u);
    }
}

// The chat's window title (text 100 without its access mark) is a title in the language,
// with no English word in a German one, and the Contact button cut from it a caption.
TEST_F(ShippedFiles, TheChatTitleAndContactButtonReadInTheLanguage) {
    const struct {
        int language;
        const char* title;
        const char* contact;
    } cases[] = {
        {1, "Direct chat mode", "&Direct chat"},
        {2, "Directe chat-mode", "&Directe chat"},
        {3, "Direkt chatten", "&Direkt chatten"},
        {4, "Chat direct (mode texte)", "&Chat direct "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TextTable t;
        ASSERT_TRUE(loadLanguageTexts(t, c.language, BuiltInTexts::Client));
        EXPECT_EQ(t[100].substr(1), c.title);
        EXPECT_EQ(chat::contactCaption(t[100]), std::optional<std::string>(c.contact));
    }
}

TEST_F(ShippedFiles, AreWindows1252) {
    TextTable table;
    ASSERT_TRUE(loadLanguageTexts(table, 4, BuiltInTexts::Installer));
    EXPECT_EQ(table[193],
              "Fran\xE7"
              "ais");
    EXPECT_EQ(fromCp1252(table[12]), QString::fromUtf8("&Fermer"));
    ASSERT_TRUE(loadLanguageTexts(table, 3, BuiltInTexts::Installer));
    EXPECT_EQ(fromCp1252(table[12]), QString::fromUtf8("&Schließen"));
}

TEST_F(ShippedFiles, EveryHelpTopicLoadsInEveryLanguageFromItsOwnSection) {
    EXPECT_LE(*fileSize(kHelpFileName), kFileBlockSize);
    for (int topic : {0, 1, 2, 3, 9}) {
        const auto english = readHelpTopic(1, topic);
        ASSERT_TRUE(english.has_value()) << topic;
        for (int language : kLanguages) {
            const auto text = readHelpTopic(language, topic);
            ASSERT_TRUE(text.has_value()) << language << " " << topic;
            EXPECT_GT(text->size(), 100u) << language << " " << topic;
            if (language != 1) {
                EXPECT_NE(*text, *english) << language << " " << topic;
            }
        }
    }
}

struct CaptionCase {
    const char* name;
    int language;  // 0: no language file
    const char* menuCaption;
    QString caption;
};

TEST_F(ShippedFiles, HelpWindowCaptionJoinsMenuAndTopicWithoutTheirAccessMarks) {
    const CaptionCase cases[] = {
        {"no language loaded", 0, "&General", QStringLiteral("  General")},
        {"English", 1, "&How to start", QStringLiteral("Help  How to start")},
        {"German", 3, "&Allgemein", QStringLiteral("Hilfe  Allgemein")},
        {"French", 4, "&G\xE9n\xE9ralit\xE9s", QString::fromUtf8("Aide  Généralités")},
        {"empty menu caption", 1, "", QStringLiteral("Help  ")},
    };
    for (const auto& c : cases) {
        TextTable table;
        const bool loaded = c.language > 0
                                ? loadLanguageTexts(table, c.language, BuiltInTexts::Client)
                                : loadLanguageTexts(table, 1, BuiltInTexts::Client, "none.dat");
        ASSERT_EQ(loaded, c.language > 0) << c.name;
        EXPECT_EQ(fromCp1252(helpWindowCaption(table, c.menuCaption)), c.caption) << c.name;
    }
}

}  // namespace
}  // namespace qova
