// getchat's reading of the chat transcript: its fields, lines and colours, the blocked status and
// the contact answer.

#include <gtest/gtest.h>

#include "client/chat/chat_text.h"

namespace qova::chat {
namespace {

using Fields = std::vector<std::string>;

// Fields are read pair by pair, and whatever stands between "]" and the next "[" is passed over. A
// missing "]" costs only the field it belongs to: "[a][b][c" still gives "a" and "b".
TEST(ChatText, TranscriptFieldsAreReadInOrderFromTheFirstBracket) {
    struct Case {
        const char* name;
        std::string answer;
        Fields fields;
    } cases[] = {
        {"no bracket", "QNOCHAT", {}},
        {"empty answer", "", {}},
        {"text before is ignored",
         "ok<br>[a@b.nl][Jan][Open][vervolg][hi]",
         {"a@b.nl", "Jan", "Open", "vervolg", "hi"}},
        {"empty fields", "[][][]", {"", "", ""}},
        {"text between fields is skipped", "[a] x [b]\r\n[c]", {"a", "b", "c"}},
        {"a field without its end ends the reading", "[a][b][c", {"a", "b"}},
        {"a bracket without any end gives nothing", "[abc", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitChatFields(c.answer), c.fields) << c.name;
}

TEST(ChatText, FieldsBeyondTheLimitAreDropped) {
    std::string answer;
    // Each field holds its own position, so the last one kept tells where the reading stopped.
    for (int i = 0; i < 300; ++i) answer += "[" + std::to_string(i) + "]";
    const Fields fields = splitChatFields(answer);
    // The size is asserted first because back() on an empty vector is undefined.
    ASSERT_EQ(fields.size(), kMaxChatFields);
    // Fields 0 to 256 are kept, which makes the limit 257, and the surplus is cut from the end of
    // the transcript rather than from its beginning.
    EXPECT_EQ(fields.back(), "256");
}

// From field 3 on the fields come in pairs, a marker and its message. A span is the start, the
// length and the colour, without the line end that follows each message: "Hello" is 0 and 5, and
// the two characters "\r\n" put "Hi there" at 7. The marker is compared with its case, so
// "Vervolg" is blue. An empty message gives a span of length 0 and moves the next start by 2.
TEST(ChatText, TranscriptLinesAndTheirColours) {
    using enum LineColour;
    struct Case {
        const char* name;
        Fields fields;
        std::string text;
        std::vector<ColourSpan> spans;
    } cases[] = {
        {"fields 0 to 2 only", {"a@b.nl", "Jan", "Open"}, "", {}},
        {"vervolg green, other blue",
         {"a", "b", "c", "vervolg", "Hello", "reactie", "Hi there"},
         "Hello\r\nHi there\r\n",
         {{0, 5, Green}, {7, 8, Blue}}},
        {"only the first seven characters count",
         {"a", "b", "c", "vervolgreactie", "one", "Vervolg", "two", "vervol", "three"},
         "one\r\ntwo\r\nthree\r\n",
         {{0, 3, Green}, {5, 3, Blue}, {10, 5, Blue}}},
        {"a last marker without a message is ignored",
         {"a", "b", "c", "vervolg", "one", "vervolg"},
         "one\r\n",
         {{0, 3, Green}}},
        {"empty messages still take their line",
         {"a", "b", "c", "x", "", "vervolg", "z"},
         "\r\nz\r\n",
         {{0, 0, Blue}, {2, 1, Green}}},
    };
    for (const auto& c : cases) {
        const Transcript t = buildTranscript(c.fields);
        // Text and spans are checked together because the spans are offsets into exactly this
        // text; a change to the line ends must change both.
        EXPECT_EQ(t.text, c.text) << c.name;
        EXPECT_EQ(t.spans, c.spans) << c.name;
    }
}

// Case matters and so does the position: "Blocked" in field 1 does not count. Lists with fewer
// than three fields, the empty one included, must be accepted and mean not blocked.
TEST(ChatText, BlockedIsTheExactStatusOfFieldTwo) {
    struct Case {
        Fields fields;
        bool blocked;
    } cases[] = {
        {{"a", "b", "Blocked"}, true},  {{"a", "b", "Blocked", "vervolg", "x"}, true},
        {{"a", "b", "blocked"}, false}, {{"a", "b", "Open"}, false},
        {{"a", "Blocked"}, false},      {{}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isBlocked(c.fields), c.blocked) << c.fields.size();
}

// One character after the first "QFND" and the last character of the answer are taken off,
// whatever they are, so "QFND[x]QFND[y]" gives "x]QFND[y". If nothing is left, the line is empty
// but present; no value comes back only when the marker itself is missing.
TEST(ChatText, ContactAnswerLine) {
    struct Case {
        std::string answer;
        std::optional<std::string> line;
    } cases[] = {
        {"QFND[Jan Jansen]", "Jan Jansen"},
        {"<br>QFND[Bakker BV]", "Bakker BV"},
        {"QFND:Welcome!", "Welcome"},  // the last character is always dropped
        {"QFND[x]QFND[y]", "x]QFND[y"},
        {"QFND[]", ""},
        {"QFND", ""},
        {"QNOTFOUND", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(contactFoundLine(c.answer), c.line) << c.answer;
}

// The tail starts at the blank behind the second word and keeps that blank: from "Kies uit lijst
// van leveranciers" the part "Kies uit" falls away. A text too short for this gives no value, so
// the caller has to handle that case.
TEST(ChatText, WordsTakenOutOfText180) {
    struct Case {
        std::string text180;
        std::optional<std::string> tail;
    } cases[] = {
        {"Kies uit lijst van leveranciers", " lijst van leveranciers"},
        {"a bcd e", " e"},
        {"ab cdef", std::nullopt},  // no blank after the skipped characters
        {"abc d", std::nullopt},    // the skip runs past the end
        {"nospace", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(text180Tail(c.text180), c.tail) << c.text180;
}

// The caption ends one character before the first "mode": in "&Chat mode and more mode" the word
// starts at position 6, so five characters remain. At position 1 that leaves an empty caption, and
// at position 0 there is no caption at all. A text without the word is used whole, unless it is
// empty.
TEST(ChatText, ContactCaptionFromText100) {
    struct Case {
        std::string text100;
        std::optional<std::string> caption;
    } cases[] = {
        {"&Direct chat mode", "&Direct chat"},
        {"&Chat mode and more mode", "&Chat"},
        {"Xmode", ""},
        {"mode", std::nullopt},
        {"&Direkt chatten", "&Direkt chatten"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(contactCaption(c.text100), c.caption) << c.text100;
}

// Each record is a bracketed name, a bracketed address and a line end. The name test and the
// address test below both read this text.
const std::string kThreeRecords =
    "[Jansen BV][info@jansen.nl]\r\n"
    "[Pietersen][p@pietersen.com]\r\n"
    "[De Vries & Zn][devries@example.org]\r\n";

TEST(ChatText, SupplierNamesInFileOrder) {
    struct Case {
        const char* name;
        std::string content;
        Fields names;
    } cases[] = {
        {"three records", kThreeRecords, {"Jansen BV", "Pietersen", "De Vries & Zn"}},
        {"no bracket", "garbage\r\n", {}},
        {"text before the first record", "xx[Alpha][alpha@a.nl]\r\n", {"Alpha"}},
        {"a short address shifts the rest",
         "[Alpha][a@]\r\n[Beta][beta@y.nl]\r\n[Gamma][g@z.nl]\r\n",
         {"Alpha", "beta@y.nl", "g@z.nl"}},
        {"a record cut short ends the list", "[Alpha][alpha@a.nl]\r\n[Bet", {"Alpha"}},
        {"the last record without its address", "[Alpha][alpha@a.nl]\r\n[Beta]", {"Alpha", "Beta"}},
    };
    for (const auto& c : cases) EXPECT_EQ(supplierNames(c.content), c.names) << c.name;
}

// The chosen name is looked up as bare text, without its brackets, and the first place where it
// occurs decides. "Jansen" is first met inside "[Bakker Jansen]", so that record's address is the
// result. There is no value if the name does not occur or if no complete bracketed field follows
// it.
TEST(ChatText, SupplierAddressForAChosenName) {
    struct Case {
        const char* name;
        std::string content;
        std::string chosen;
        std::optional<std::string> email;
    } cases[] = {
        {"the record's address", kThreeRecords, "Pietersen", "p@pietersen.com"},
        {"name of four characters", "[Abcd][abcd@x.nl]\r\n", "Abcd", "abcd@x.nl"},
        {"the name occurs earlier inside another record",
         "[Bakker Jansen][bakker@x.nl]\r\n[Jansen][jansen@y.nl]\r\n", "Jansen", "bakker@x.nl"},
        {"a short name takes the next record's first field",
         "[Abc][abc@x.nl]\r\n[Next][next@y.nl]\r\n", "Abc", "Next"},
        {"not in the file (the first entry)", kThreeRecords, "(choose)", std::nullopt},
        {"nothing bracketed after the name", "[Alpha", "Alpha", std::nullopt},
        {"an address without its end", "[Alpha][alpha@", "Alpha", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(supplierEmailFor(c.content, c.chosen), c.email) << c.name;
}

}  // namespace
}  // namespace qova::chat
