// The response monitor's thread: split, kept lines, overwrite start and the rendering with
// highlighted headers.

#include <gtest/gtest.h>

#include "client/core/question_store.h"
#include "client/reactions/response_thread.h"

namespace qova {
namespace {

using Lines = std::vector<std::string>;

// Prefix for the cases below. The thread starts after the first break that follows VNR, so both
// are needed before a bracket counts as a line.
const std::string kHead = "OK VNR 77<br>";

struct SplitCase {
    const char* name;
    std::string answer;
    Lines lines;
};

TEST(SplitThread, ReadsEveryFieldBeforeTheEndMarker) {
    // Without QEND fewer fields are read: [a][b][c][d] yields just a and b, while a lone [a] is
    // kept. A field also has to close before the end marker, so in [a][bQEND] the closing bracket
    // comes too late and b is dropped.
    const SplitCase cases[] = {
        {"three short fields", kHead + "[a][bb][ccc]QEND[x]QETE", {"a", "bb", "ccc"}},
        {"long then short",
         kHead + "[" + std::string(300, 'L') + "][s][t]QEND",
         {std::string(300, 'L'), "s", "t"}},
        {"short long short",
         kHead + "[1][" + std::string(40, 'm') + "][2]QEND",
         {"1", std::string(40, 'm'), "2"}},
        {"empty field", kHead + "[][x]QEND", {"", "x"}},
        {"no end marker: two fields", kHead + "[a][b][c][d]", {"a", "b"}},
        {"no end marker, one field", kHead + "[a]", {"a"}},
        {"no VNR gives an empty list", "OK<br>[a][b]QEND", {}},
        {"no break after VNR gives an empty list", "VNR [a][b]QEND", {}},
        {"empty answer", "", {}},
        {"nothing before the end", kHead + "QEND[a]", {}},
        {"field running into the end marker", kHead + "[a][bQEND]", {"a"}},
        {"unclosed field", kHead + "[a][b", {"a"}},
        {"fields before VNR are not the thread", "[x]VNR<br>[a]QEND", {"a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitThread(c.answer), c.lines) << c.name;
}

// The fields are numbered so that the kept ones can be told apart: a last line of 256 shows that
// the first 257 (0 to 256) stay and the surplus at the end is dropped.
TEST(SplitThread, KeepsAtMost257Lines) {
    std::string answer = kHead;
    for (int i = 0; i < 300; ++i) answer += "[" + std::to_string(i) + "]";
    answer += "QEND";
    const Lines lines = splitThread(answer);
    ASSERT_EQ(lines.size(), kResponseLineLimit);
    EXPECT_EQ(lines.back(), "256");
}

// The text replaces as many characters as fit and the rest of the line stays. Answer has 6
// letters, so it covers beantw and leaves oord op 12-01; Reply to question is cut to Rep on a line
// of 3.
TEST(OverwriteStart, KeepsTheLineLength) {
    struct Case {
        const char* line;
        const char* text;
        const char* result;
    } const cases[] = {
        {"beantwoord op 12-01", "Answer", "Answeroord op 12-01"},
        {"abc", "Reply to question", "Rep"},
        {"", "Reply", ""},
        {"xyz", "", "xyz"},
    };
    for (const auto& c : cases) EXPECT_EQ(overwriteStart(c.line, c.text), c.result) << c.line;
}

const std::string kSeparator = " " + std::string(55, '_') + "\n";

// text98 is written over the start of a line with beantwoord op, text99 over one with
// vervolgreactie. A span holds its start, counted from 0 in the whole text, its length and the
// header kind.
struct RenderCase {
    const char* name;
    Lines lines;
    std::string text98;
    std::string text99;
    std::string text;
    std::vector<HeaderSpan> spans;
};

TEST(RenderThread, HeadersSeparatorsAndHighlights) {
    // Lines get a leading blank, so a header on the first line starts at 1. A separator follows
    // unless the line, after overwriting, contains one of the two header texts. A highlight is 24
    // characters long or stops at the end of the text: the REPLY case has 21 characters, break
    // included, which leaves 20 from position 1.
    const RenderCase cases[] = {
        {"plain lines get separators",
         {"hello", "world"},
         "Reply to",
         "Follow-up",
         " hello\n" + kSeparator + " world\n" + kSeparator,
         {}},
        {"reply header then its message",
         {"beantwoord op 01-02-2024 10:00", "Thanks"},
         "Reply on question:  ",
         "Follow-up",
         " Reply on question:  2024 10:00\n Thanks\n" + kSeparator,
         {{1, 24, HeaderKind::Reply}}},
        {"marker anywhere overwrites the start",
         {"12:00 beantwoord op"},
         "REPLY",
         "FOLLOW",
         " REPLY beantwoord op\n",
         {{1, 20, HeaderKind::Reply}}},
        {"text 98 shorter than the marker keeps the marker's rest",
         {"beantwoord op x"},
         "Re:",
         "F",
         " Re:ntwoord op x\n",
         {{1, 16, HeaderKind::Reply}}},
        {"follow-up header in dark red",
         {"vervolgreactie 03-03", "More"},
         "Reply",
         "Follow-up reaction",
         " Follow-up reaction03\n More\n" + kSeparator,
         {{1, 24, HeaderKind::FollowUp}}},
        // The header text is cut to the line, so the line no longer holds all of it.
        {"line shorter than the header text keeps its length",
         {"vervolgreactie"},
         "R",
         "Follow-up reaction on it",
         " Follow-up reac\n" + kSeparator,
         {}},
        {"a line carrying text 98 without a marker has no separator",
         {"see Reply"},
         "Reply",
         "Follow",
         " see Reply\n",
         {{5, 6, HeaderKind::Reply}}},
        {"empty header texts occur nowhere",
         {"beantwoord op a", "b"},
         "",
         "",
         " beantwoord op a\n" + kSeparator + " b\n" + kSeparator,
         {}},
        {"no lines", {}, "R", "F", "", {}},
    };
    for (const auto& c : cases) {
        const RenderedThread r = renderThread(c.lines, c.text98, c.text99);
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.spans, c.spans) << c.name;
    }
}

// The search goes on 20 characters after a hit although a highlight is 24 long, so neighbours may
// overlap: in the second half one covers 1 to 24 and the next starts at 24. In the first half the
// text has 32 characters, which leaves 5 for the hit at 27.
TEST(RenderThread, TwoHeaderTextsCloserThan20CharactersMakeOneHighlight) {
    const RenderedThread close = renderThread({"beantwoord op Re 67890123 Re x"}, "Re", "");
    ASSERT_EQ(close.text, " Reantwoord op Re 67890123 Re x\n");
    // Occurrences at 1, 15 and 27: the one at 15 is skipped, the search resumes at 21.
    const std::vector<HeaderSpan> expected = {{1, 24, HeaderKind::Reply},
                                              {27, 5, HeaderKind::Reply}};
    EXPECT_EQ(close.spans, expected);

    const RenderedThread apart =
        renderThread({"beantwoord op 1234567", "Re at twenty-three"}, "Re", "");
    // " Reantwoord op 1234567\n" is 23 characters; the second "Re" starts at 24.
    const std::vector<HeaderSpan> both = {{1, 24, HeaderKind::Reply}, {24, 19, HeaderKind::Reply}};
    EXPECT_EQ(apart.spans, both);
}

// With a two-character break the first line takes 4 characters and its separator 58, so the header
// begins at 62 + 1 = 63. Its 13 characters and the break give the length of 15.
TEST(RenderThread, CountsTheLineBreakItIsGiven) {
    const RenderedThread r = renderThread({"a", "beantwoord op"}, "Reply", "", "\r\n");
    EXPECT_EQ(r.text, " a\r\n " + std::string(55, '_') + "\r\n Replywoord op\r\n");
    ASSERT_EQ(r.spans.size(), 1u);
    EXPECT_EQ(r.spans[0].start, 63);
    EXPECT_EQ(r.spans[0].length, 15);
}

// An empty section differs from no section: markers side by side give an empty string, while a
// missing QEND, or no QETE after it, gives nullopt. A QETE in front of QEND does not count.
TEST(OfferSection, LiesBetweenTheEndOfTheThreadAndQETE) {
    EXPECT_EQ(offerSection("VNR<br>[a]QEND[1][2]QETE"), "[1][2]");
    EXPECT_EQ(offerSection("QENDQETE"), "");
    EXPECT_EQ(offerSection("QETE QEND[1]QETE"), "[1]");
    EXPECT_EQ(offerSection("[a]QEND[1][2]"), std::nullopt);
    EXPECT_EQ(offerSection("[a][b]"), std::nullopt);
}

// Field numbers start at 1, so element 0 stays empty, and a seventh bracket is ignored. An
// unclosed field counts as missing.
TEST(OfferFields, SixFieldsInOrderMissingOnesEmpty) {
    const auto all = readOfferFields("[Gold][100][21][cash][14][pick up][extra]");
    EXPECT_EQ(all, (std::array<std::string, 7>{"", "Gold", "100", "21", "cash", "14", "pick up"}));
    const auto some = readOfferFields("[Gold][100]");
    EXPECT_EQ(some, (std::array<std::string, 7>{"", "Gold", "100", "", "", "", ""}));
    EXPECT_EQ(readOfferFields("[a][b"), (std::array<std::string, 7>{"", "a", "", "", "", "", ""}));
}

TEST(TransferEnabled, NeedsFields1245And6) {
    const std::array<std::string, 7> full{"", "s", "t", "v", "p", "d", "h"};
    EXPECT_TRUE(transferEnabled(full));
    auto noVat = full;
    noVat[3].clear();
    EXPECT_TRUE(transferEnabled(noVat)) << "field 3 (VAT) may be empty";
    // Clears one field at a time from a full offer, so each required field is shown to block the
    // transfer by itself.
    for (int k : {1, 2, 4, 5, 6}) {
        auto missing = full;
        missing[static_cast<std::size_t>(k)].clear();
        EXPECT_FALSE(transferEnabled(missing)) << "field " << k;
    }
    EXPECT_FALSE(transferEnabled({}));
}

TEST(MonitorCaption, JoinsWithTwoBlanks) {
    StoredQuestion q;
    q.QuestionField5 = "Cars";
    q.QuestionField6 = "Utrecht";
    EXPECT_EQ(monitorCaption("Response", "13.6", q), "Response  13.6  Cars  Utrecht");
}

}  // namespace
}  // namespace qova
