// makereac's rows: numbering, scrolling and the first reaction of an opened question.

#include <gtest/gtest.h>

#include "client/net/client_state.h"
#include "client/reactions/reaction_list_model.h"

namespace qova {
namespace {

// Question q with `count` reactions; the ones listed in `flagged` have flag "ja".
void fill(QuestionStore& store, int q, int count, std::initializer_list<int> flagged = {}) {
    for (int r = 0; r < count; ++r) {
        StoredReaction& x = store.reaction(q, r);
        // The id has to be non-empty, because a slot with an empty id reads as free and would not
        // be counted as a reaction.
        x.ReactionId = "id" + std::to_string(r);
        x.ReactionTime = "t" + std::to_string(r);
        x.ReactionFlag = "nee";
        x.ReactionField4 = "f4-" + std::to_string(r);
        x.ReactionField5 = "f5-" + std::to_string(r);
    }
    // The flags are set after the loop, which writes "nee" everywhere. The entries are reaction
    // indexes from 0 and should lie below count, or a slot without an id would get a flag.
    for (int r : flagged) store.reaction(q, r).ReactionFlag = "ja";
}

TEST(ReactionList, LastIndexAndScrollButtons) {
    struct Case {
        int count;
        int last;
        bool buttons;
        // A question without reactions has last index -1, which must yield no rows. Ten reactions,
        // with last index 9, still fit on the page, so the scroll buttons first appear at last
        // index 10.
        std::size_t rows;
    } const cases[] = {{0, -1, false, 0},  {1, 0, false, 1},   {10, 9, false, 10},
                       {11, 10, true, 10}, {15, 14, true, 10}, {257, 256, true, 10}};
    for (const auto& c : cases) {
        auto store = std::make_unique<QuestionStore>();
        // Only question 3 is filled, so a function that ignored the question index would find no
        // reactions.
        fill(*store, 3, c.count);
        const int last = lastReactionIndex(*store, 3);
        EXPECT_EQ(last, c.last) << c.count;
        EXPECT_EQ(scrollButtonsShown(last), c.buttons) << c.count;
        EXPECT_EQ(reactionRows(*store, 3, 0, last, "4").size(), c.rows) << c.count;
    }
}

TEST(ReactionList, RowsCarryNumberTimeTextAndMarker) {
    auto store = std::make_unique<QuestionStore>();
    fill(*store, 0, 3, {1});
    const auto rows = reactionRows(*store, 0, 0, 2, "13");
    ASSERT_EQ(rows.size(), 3u);
    // The label joins the question's own label and the reaction's index plus 1, so index 0 under
    // question "13" becomes "13.1".
    EXPECT_EQ(rows[0].number, "13.1");
    EXPECT_EQ(rows[2].number, "13.3");
    EXPECT_EQ(rows[0].time, " t0");
    // The row text is made of two stored fields, joined by a blank and preceded by one.
    EXPECT_EQ(rows[0].text, " f4-0 f5-0");
    EXPECT_FALSE(rows[0].flagged);
    EXPECT_TRUE(rows[1].flagged);
}

TEST(ReactionList, ScrollingFifteenReactionsByOne) {
    const int last = 14;
    int offset = 0;
    for (int press = 1; press <= 7; ++press) {
        offset = scrolledOffset(offset, last, ReactionScroll::Forward);
        // Ten rows are visible, so the largest offset is 14 - 9 = 5, which shows reactions 5 to
        // 14. The sixth and seventh press must stay there instead of leaving empty rows at the
        // bottom.
        EXPECT_EQ(offset, std::min(press, 5)) << "press " << press;
    }
    EXPECT_EQ(scrolledOffset(0, last, ReactionScroll::Back), 0);
    EXPECT_EQ(scrolledOffset(3, last, ReactionScroll::Back), 2);
    EXPECT_EQ(scrolledOffset(4, last, ReactionScroll::Begin), 0);
    EXPECT_EQ(scrolledOffset(0, last, ReactionScroll::End), 5);

    auto store = std::make_unique<QuestionStore>();
    fill(*store, 12, 15, {14});
    const auto rows = reactionRows(*store, 12, 5, last, "13");
    ASSERT_EQ(rows.size(), 10u);
    // Offset 5 makes the first row reaction index 5, labelled 6. The last row is index 14,
    // labelled 15, which is also the only flagged one.
    EXPECT_EQ(rows.front().number, "13.6");
    EXPECT_EQ(rows.back().number, "13.15");
    EXPECT_TRUE(rows.back().flagged);
}

TEST(ReactionList, TenReactionsDoNotScroll) {
    // With last index 9 the largest offset is 9 - 9 = 0, so neither forward nor end may move the
    // list.
    EXPECT_EQ(scrolledOffset(0, 9, ReactionScroll::Forward), 0);
    EXPECT_EQ(scrolledOffset(0, 9, ReactionScroll::End), 0);
}

TEST(ReactionList, RowTwoAtOffsetThreeIsReactionFiveLabelled13_6) {
    ClientState state;
    state.selection.ReactionOffset = 3;
    // Before the call this is the row on the page, and after it the index among all reactions of
    // the question: row 2 at offset 3 becomes 3 + 2 = 5. The same field thus changes its meaning,
    // and code that reads it must know on which side of the selection it runs.
    state.selection.CurrentReaction = 2;
    const std::string caption = reactionNumberLabel("13", state.selection.ReactionOffset + 2);
    selectReactionRow(state, caption);
    EXPECT_EQ(state.selection.ReactionLabel, "13.6");
    EXPECT_EQ(state.selection.CurrentReaction, 5);
}

TEST(ReactionList, OpeningAQuestionStartsAtItsFirstReaction) {
    ClientState state;
    // An offset left from a question opened earlier would start the new list at its eighth
    // reaction, or past its end if it is shorter.
    state.selection.ReactionOffset = 7;
    openReactionList(state);
    EXPECT_EQ(state.selection.ReactionOffset, 0);
}

TEST(ReactionList, Caption) {
    StoredQuestion q;
    q.QuestionTime = "01-02 10:00";
    q.QuestionText = "Bike";
    // Three blanks stand before the time and three more between time and text.
    EXPECT_EQ(reactionListCaption(q), "   01-02 10:00   Bike");
}

}  // namespace
}  // namespace qova
