// getvraag's rows: numbering, paging, markers, the sound rule, and the delete lookup of a row's
// question.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/questions/question_rows.h"

namespace qova {
namespace {

// Fills slots 0 to count - 1 with texts that contain their own index, so a check can tell which
// slot a row came from. The entries of flagged are store indexes counted from 0, not row numbers,
// and have to lie below count to mean a filled question.
QuestionStore storeWith(int count, const std::vector<int>& flagged = {}) {
    QuestionStore store;
    for (int q = 0; q < count; ++q) {
        store.question(q).QuestionNumber = "N" + std::to_string(q);
        store.question(q).QuestionText = "text " + std::to_string(q);
        store.question(q).QuestionTime = "time " + std::to_string(q);
        store.question(q).QuestionHasNew = "nee";
    }
    for (int q : flagged) store.question(q).QuestionHasNew = "ja";
    return store;
}

// Takes the row labels in drawing order, so one comparison covers the number of rows, their order
// and their numbering.
std::vector<std::string> numbers(const ListDraw& draw) {
    std::vector<std::string> out;
    for (const RowDraw& row : draw.rows) out.push_back(row.number);
    return out;
}

TEST(QuestionRows, NumberingAndPagingButtons) {
    struct Case {
        const char* name;
        double total;
        int offset;
        std::vector<std::string> numbers;
        bool pagingVisible;
        bool back;
        bool forward;
    };
    // Rows run from the offset to the smallest of offset + 10, the total and 257. For total 12 and
    // offset 5 that is 12, giving seven rows numbered 6 to 12; for total 400 and offset 250 it is
    // 257, giving 251 to 257. With 25 and 15 the page ends exactly at the total, and forward is
    // off.
    const Case cases[] = {
        {"three questions", 3, 0, {"1", "2", "3"}, false, false, true},
        {"last page of 25",
         25,
         15,
         {"16", "17", "18", "19", "20", "21", "22", "23", "24", "25"},
         true,
         true,
         false},
        {"first page of 25",
         25,
         0,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         true,
         false,
         true},
        {"none", 0, 0, {}, false, false, true},
        {"rows past the total stay hidden",
         12,
         5,
         {"6", "7", "8", "9", "10", "11", "12"},
         true,
         true,
         true},
        {"an offset past the total draws nothing", 12, 15, {}, true, true, true},
        {"never past the store",
         400,
         250,
         {"251", "252", "253", "254", "255", "256", "257"},
         true,
         true,
         true},
    };
    // All 257 slots are filled, so a row that is missing from a plan is missing because of the
    // total, the page or the store's size and not because its slot is empty.
    const QuestionStore store = storeWith(257);
    for (const Case& c : cases) {
        const ListDraw draw = planRows(store, c.total, c.offset, 0, false);
        EXPECT_EQ(numbers(draw), c.numbers) << c.name;
        EXPECT_EQ(draw.pagingVisible, c.pagingVisible) << c.name;
        // The state of the buttons is worked out separately from whether they are visible: with
        // three questions the paging is hidden, yet forward still reads as enabled.
        const PagingEnabled enabled = pagingEnabled(c.offset, c.total);
        EXPECT_EQ(enabled.back, c.back) << c.name;
        EXPECT_EQ(enabled.forward, c.forward) << c.name;
    }
}

TEST(QuestionRows, RowsCarryTimeTextAndMarker) {
    const QuestionStore store = storeWith(3, {1});
    const ListDraw draw = planRows(store, 3, 0, 0, false);
    ASSERT_EQ(draw.rows.size(), 3u);
    // The leading blank belongs to the drawn text and is not in the store, where the slot holds
    // "time 0".
    EXPECT_EQ(draw.rows[0].time, " time 0");
    EXPECT_EQ(draw.rows[0].text, " text 0");
    EXPECT_FALSE(draw.rows[0].flagged);  // tick marker
    EXPECT_TRUE(draw.rows[1].flagged);   // hand marker, highlighted number
    // The store index counts from 0 while the row's label counts from 1, so this row is labelled
    // "2". Code that goes from a row back to its question needs the index.
    EXPECT_EQ(draw.rows[1].storeIndex, 1);
}

TEST(QuestionRows, SoundPlaysForEveryFlaggedRowAfterTheFirstSinceStartUp) {
    struct Case {
        const char* name;
        bool armedBefore;
        bool setting;
        std::vector<bool> plays;
        bool armedAfter;
    };
    // Rows 1 and 3 are flagged, so each list has two entries. Unarmed, the first flagged row only
    // arms the sound and the second one plays. With the setting off nothing plays, but the arming
    // still happens, so switching the sound on later does not silence another first row.
    const Case cases[] = {
        {"after start-up", false, true, {false, true}, true},
        {"already armed", true, true, {true, true}, true},
        {"sound off", false, false, {false, false}, true},
    };
    const QuestionStore store = storeWith(5, {1, 3});
    for (const Case& c : cases) {
        // The armed state goes in as an argument and comes back in the result. It lasts from one
        // plan to the next only if the caller hands the result on.
        const ListDraw draw = planRows(store, 5, 0, c.armedBefore, c.setting);
        std::vector<bool> plays;
        for (const RowDraw& row : draw.rows) {
            if (row.flagged) plays.push_back(row.playSound);
        }
        EXPECT_EQ(plays, c.plays) << c.name;
        EXPECT_EQ(draw.soundArmed, c.armedAfter) << c.name;
    }
    // Without a flagged row the state stays unarmed, so the first flagged row to appear later is
    // still the silent one.
    EXPECT_FALSE(planRows(storeWith(3), 3, 0, false, true).soundArmed);
}

TEST(QuestionRows, PagingArithmetic) {
    struct Case {
        const char* name;
        double total;
        int offset;
        int button;
        int expected;
    };
    // The last page starts at the smaller of total and 257, minus 10, and never below 0: 25 gives
    // 15, 300 gives 247 and 8 gives 0. Forward from 10 would reach 20 and is held at 15; back from
    // 5 would reach -5 and is held at 0. The total is a double, and 1e300 fits no int, so it has
    // to be limited before it is converted.
    const Case cases[] = {
        {"forward from 0", 25, 0, kForward, 10},
        {"forward clamps to the last page", 25, 10, kForward, 15},
        {"back from 15", 25, 15, kBack, 5},
        {"back below 10 lands on 0", 25, 5, kBack, 0},
        {"end", 25, 0, kEnd, 15},
        {"begin", 25, 15, kBegin, 0},
        {"forward with 8", 8, 0, kForward, 0},
        {"end with 8", 8, 0, kEnd, 0},
        {"end within the store", 300, 0, kEnd, 247},
        {"forward within the store", 300, 247, kForward, 247},
        {"huge total", 1e300, 0, kEnd, 247},
        {"negative total", -50, 20, kForward, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageOffsetAfter(c.button, c.offset, c.total), c.expected) << c.name;
    }
}

TEST(QuestionRows, PageOffsetIsBroughtIntoRangeAfterAFetch) {
    struct Case {
        const char* name;
        double total;
        int offset;
        int expected;
    };
    // An offset past the last page moves back to it: with 12 questions left, 12 - 10 = 2, so both
    // 3 and 15 become 2 and the page stays full. An offset within range is left alone even when it
    // is no multiple of ten.
    const Case cases[] = {
        {"last page after a deletion", 12, 3, 2}, {"past the end", 12, 15, 2},
        {"fewer than a page", 5, 10, 0},          {"in range", 25, 10, 10},
        {"last page of 25", 25, 15, 15},          {"none left", 0, 20, 0},
        {"negative offset", 25, -3, 0},           {"within the store", 1e300, 250, 247},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageOffsetInRange(c.offset, c.total), c.expected) << c.name;
    }
}

std::array<ShownRow, kQuestionRows> shownRows(int offset, int count) {
    std::array<ShownRow, kQuestionRows> rows{};
    for (int i = 0; i < kQuestionRows; ++i) {
        // The members are whether the row is visible, its label and its store index. Rows from
        // count on are hidden but still carry a label and an index, so a lookup has to check
        // visibility as well.
        rows[i] = {i < count, std::to_string(offset + i + 1), offset + i};
    }
    return rows;
}

TEST(DeleteLookup, FindsTheRowsOwnQuestion) {
    QuestionStore store = storeWith(20);
    // Two questions share a text: the row named must delete its own.
    store.question(12).QuestionText = "same";
    store.question(15).QuestionText = "same";

    struct Case {
        const char* name;
        const char* typed;
        DeleteTarget::Kind kind;
        const char* number;
    };
    // Typed "16" is the label of the row with store index 15, hence N15. A blank before the number
    // and letters after it are accepted, but the asterisk for all questions must stand at the very
    // start. "1" finds nothing although slot 0 is filled, because the labels shown here begin at
    // 11.
    const Case cases[] = {
        {"second of two same texts", "16", DeleteTarget::Kind::One, "N15"},
        {"first of two same texts", "13", DeleteTarget::Kind::One, "N12"},
        {"blank before", " 13", DeleteTarget::Kind::One, "N12"},
        {"letters after", "13abc", DeleteTarget::Kind::One, "N12"},
        {"not a row number", "3.5", DeleteTarget::Kind::Nothing, ""},
        {"row numbers are those shown", "1", DeleteTarget::Kind::Nothing, ""},
        {"hidden row", "19", DeleteTarget::Kind::Nothing, ""},
        {"empty", "", DeleteTarget::Kind::Nothing, ""},
        {"all", "*", DeleteTarget::Kind::All, ""},
        {"asterisk after blank", " *", DeleteTarget::Kind::Nothing, ""},
    };
    // Offset 10 with eight visible rows gives the labels 11 to 18 for store indexes 10 to 17. The
    // row labelled 19 exists but is hidden.
    const auto rows = shownRows(10, 8);
    for (const Case& c : cases) {
        const DeleteTarget t = findDeleteTarget(c.typed, rows, store);
        EXPECT_EQ(t.kind, c.kind) << c.name;
        EXPECT_EQ(t.questionNumber, c.number) << c.name;
    }
}

TEST(DeleteLookup, ARowWithoutQuestionNumberSendsNothing) {
    const QuestionStore store;
    // Row 1 is visible, but its slot has no question number. The result is Nothing rather than One
    // with an empty number, so no deletion is requested for a question that does not exist.
    EXPECT_EQ(findDeleteTarget("1", shownRows(0, 3), store).kind, DeleteTarget::Kind::Nothing);
}

}  // namespace
}  // namespace qova
