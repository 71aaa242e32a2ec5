// The server connection window's writes to the settings record: Close and Clear ID.

#include <gtest/gtest.h>

#include "client/core/settings_record.h"
#include "client/diag/server_record.h"

namespace qova::diag {
namespace {

// The repeating alphabet contains no blanks, so an area that a write has padded or cleared stands
// out, and an untouched position still shows its own letter.
std::string filledRecord() {
    std::string r(settings::kRecordSize, 'x');
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>('a' + i % 26);
    return r;
}

// The host takes 30 positions and the identification the next 8, padded with blanks or cut: 35
// letters become 30 and 123456789 loses its 9. Position 39 is compared along with them because it
// is the first that must survive.
TEST(ServerRecord, CloseWritesHostAndIdentificationOnly) {
    struct Case {
        const char* name;
        std::string host;
        std::string id;
        std::string first39;  // positions 1 to 38 as written, then position 39
    } cases[] = {
        {"usual values", "www.qova.example", "1234",
         "www.qova.example              1234    " + std::string(1, filledRecord()[38])},
        {"long values are cut", std::string(35, 'h'), "123456789",
         std::string(30, 'h') + "12345678" + std::string(1, filledRecord()[38])},
        {"empty values blank the area", "", "",
         std::string(38, ' ') + std::string(1, filledRecord()[38])},
    };
    for (const auto& c : cases) {
        std::string record = filledRecord();
        writeConnectionData(record, c.host, c.id);
        ASSERT_EQ(record.size(), settings::kRecordSize) << c.name;
        EXPECT_EQ(record.substr(0, 39), c.first39) << c.name;
        EXPECT_EQ(record.substr(39), filledRecord().substr(39)) << c.name;
    }
}

TEST(ServerRecord, ClearIdBlanksTheFirst600Positions) {
    std::string record = filledRecord();
    clearRecordStart(record);
    EXPECT_EQ(record.substr(0, 600), std::string(600, ' '));
    EXPECT_EQ(record.substr(600), filledRecord().substr(600));
}

// A record shorter than kRecordSize is extended with zero characters before the write, so position
// 39 holds a zero character and not a blank.
TEST(ServerRecord, AShortRecordIsFilledOutFirst) {
    std::string record = "abc";
    writeConnectionData(record, "h", "7");
    EXPECT_EQ(record.size(), settings::kRecordSize);
    EXPECT_EQ(record.substr(0, 39), "h" + std::string(29, ' ') + "7" + std::string(7, ' ') + '\0');
    record = "abc";
    clearRecordStart(record);
    EXPECT_EQ(record.size(), settings::kRecordSize);
}

}  // namespace
}  // namespace qova::diag
