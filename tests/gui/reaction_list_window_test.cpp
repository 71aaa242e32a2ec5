// kwelprea: makereac's rows, scrolling, the row click that opens the monitor, its command word.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "client/core/ui/window_registry.h"
#include "client/reactions/ui/kwelprea.h"
#include "client/reactions/ui/kwelprpv.h"
#include "tests/gui/reaction_flow_fixture.h"
#include "tests/support/controls.h"

namespace qova::test {
namespace {

// Drives the list by calling its timer handler and click handlers directly. Rows and buttons are
// judged by isHidden, because isVisible is false for the children of a window that was not shown,
// and most tests do not show it.
class ReactionListWindow : public ReactionFlow {
  protected:
    // Makes the window when there is none, whereas existing only looks it up and gives null after
    // a close.
    kwelprea* list() { return client.windows.get<kwelprea>(window::kReactionList); }

    // Command 99 asks the list to fill itself; the timer handler carries it out and sets the
    // command back to 0 before it returns, so callers can check the rows at once.
    kwelprea* open() {
        kwelprea* w = list();
        state.commands.ReactionListCommand = 99;
        w->Timer1_Timer();
        return w;
    }

    static int shownRows(kwelprea* w) {
        int n = 0;
        for (QLabel* l : w->lnr) n += l->isHidden() ? 0 : 1;
        return n;
    }
    // Covers the four scroll buttons only; index 4 is Close, which stays visible whatever the
    // count.
    static bool scrollButtonsShown(kwelprea* w) {
        for (int i = 0; i < 4; ++i) {
            if (!w->cvraag[i]->isHidden()) return true;
        }
        return false;
    }
    static std::vector<std::string> numbers(kwelprea* w) {
        std::vector<std::string> out;
        for (QLabel* l : w->lnr) {
            if (!l->isHidden()) out.push_back(l->text().toStdString());
        }
        return out;
    }
};

// Ten reactions fit in the rows, so the scroll buttons are needed only from the eleventh on.
TEST_F(ReactionListWindow, RowsAndScrollButtonsFollowTheReactionCount) {
    struct Case {
        int count;
        int rows;
        bool buttons;
    } const cases[] = {{0, 0, false}, {10, 10, false}, {15, 10, true}};
    for (const auto& c : cases) {
        // Removes the previous case's reactions, so the count comes from this case alone.
        state.questions.QuestionStore.clearReactionIds();
        addReactions(kQuestion, c.count);
        kwelprea* w = open();
        EXPECT_EQ(shownRows(w), c.rows) << c.count;
        EXPECT_EQ(scrollButtonsShown(w), c.buttons) << c.count;
        EXPECT_FALSE(w->cvraag[4]->isHidden()) << "Close stays";
        EXPECT_EQ(state.commands.ReactionListCommand, 0);
        // ReactionLast is the index of the last reaction, not a count: 14 for fifteen reactions
        // and -1 for none.
        EXPECT_EQ(state.responses.ReactionLast, c.count - 1);
    }
}

TEST_F(ReactionListWindow, FillsCaptionNumbersAndMarkers) {
    addReactions(kQuestion, 3, {1});
    kwelprea* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("   01-02-2024   A used bike"));
    // A row number is the question label, a point and the reaction's index plus one, so index 0
    // gives 13.1.
    EXPECT_EQ(numbers(w), (std::vector<std::string>{"13.1", "13.2", "13.3"}));
    EXPECT_EQ(w->ltime[0]->text(), QStringLiteral(" t0"));
    EXPECT_EQ(w->lvraag[2]->text(), QStringLiteral(" Acme offer 2"));
    // The two markers exclude each other: a "nee" row shows cvink and hides chand, a "ja" row does
    // the reverse and also gets another background behind its number.
    EXPECT_FALSE(w->cvink[0]->isHidden());
    EXPECT_TRUE(w->chand[0]->isHidden());
    EXPECT_TRUE(w->cvink[1]->isHidden());
    EXPECT_FALSE(w->chand[1]->isHidden());
    EXPECT_EQ(w->lnr[1]->palette().color(QPalette::Window), QColor(232, 219, 136));
    EXPECT_EQ(w->lnr[0]->palette().color(QPalette::Window), QColor(208, 208, 208));
    for (QToolButton* b : w->cnew) EXPECT_TRUE(b->isHidden());
}

// With fifteen reactions and ten rows the highest offset is 15 - 10 = 5. Seven presses therefore
// stop at 5, where the rows hold indexes 5 to 14, numbered 13.6 to 13.15.
TEST_F(ReactionListWindow, ScrollsFifteenReactionsOneAtATime) {
    addReactions(kQuestion, 15, {0});
    kwelprea* w = open();
    for (int press = 0; press < 7; ++press) w->cvraag_Click(0);
    EXPECT_EQ(state.selection.ReactionOffset, 5);
    EXPECT_EQ(numbers(w).front(), "13.6");
    EXPECT_EQ(numbers(w).back(), "13.15");
    // Reaction 0 (flagged) has scrolled away: row 0 now shows an unflagged one.
    EXPECT_FALSE(w->cvink[0]->isHidden());
    EXPECT_TRUE(w->chand[0]->isHidden());

    w->cvraag_Click(2);  // Begin
    EXPECT_EQ(state.selection.ReactionOffset, 0);
    w->cvraag_Click(1);  // Back from 0
    // Back at the first reaction must leave the offset at 0, not take it below.
    EXPECT_EQ(state.selection.ReactionOffset, 0);
    w->cvraag_Click(3);  // End
    EXPECT_EQ(state.selection.ReactionOffset, 5);
    EXPECT_EQ(numbers(w).back(), "13.15");
}

TEST_F(ReactionListWindow, OpeningAnotherQuestionStartsAtItsFirstReaction) {
    addReactions(kQuestion, 3);
    // Offset 5 lies beyond the three reactions here; unless filling resets it, no row would have a
    // reaction to show.
    state.selection.ReactionOffset = 5;  // left by a question with more reactions
    kwelprea* w = open();
    EXPECT_EQ(state.selection.ReactionOffset, 0);
    EXPECT_EQ(numbers(w), (std::vector<std::string>{"13.1", "13.2", "13.3"}));
}

// The clicked reaction is the scroll offset plus the row: three presses and row 2 give index 3 + 2
// = 5, labelled 13.6.
TEST_F(ReactionListWindow, RowClickOpensTheMonitorForThatReaction) {
    addReactions(kQuestion, 15);
    kwelprea* w = open();
    for (int i = 0; i < 3; ++i) w->cvraag_Click(0);
    // Starts above zero so that the reset by the click can be seen.
    state.scheduler.IdleTicks = 9;
    w->ltime_Click(2);
    EXPECT_EQ(state.selection.ReactionLabel, "13.6");
    EXPECT_EQ(state.selection.CurrentReaction, 5);
    // The click only leaves the command behind; the monitor's timer handler does the rebuild
    // later, so the value is still 99 here.
    EXPECT_EQ(state.commands.MonitorCommand, 99);
    EXPECT_EQ(state.scheduler.IdleTicks, 0);
    QWidget* monitor = client.windows.existing(window::kResponseMonitor);
    ASSERT_NE(monitor, nullptr);
    EXPECT_TRUE(monitor->isVisible());
}

// From the keyboard alone: Enter on the focused row opens the monitor, active with the focus
// in the reply box, so the next key typed is the reaction; the supplier panel comes with the
// focus in the response list; Escape closes the monitor, and then the reaction list.
TEST_F(ReactionListWindow, TheFlowWorksFromTheKeyboard) {
    addReactions(kQuestion, 3);
    kwelprea* w = open();
    w->show();
    QApplication::setActiveWindow(w);
    // Activation is reported through the event loop, and focusWidget depends on the active window,
    // so the keys have to wait for it.
    ASSERT_TRUE(waitFor([&] { return w->isActiveWindow(); }));
    w->lvraag[1]->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    // Looked up with existing, as get would make the monitor itself and hide a key press that did
    // nothing.
    auto* monitor = qobject_cast<kwelprpv*>(client.windows.existing(window::kResponseMonitor));
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(waitFor([&] { return monitor->isActiveWindow(); }));
    EXPECT_EQ(state.selection.CurrentReaction, 1);
    EXPECT_EQ(QApplication::focusWidget(), monitor->treact);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("When?"));
    EXPECT_EQ(monitor->treact->toPlainText(), QStringLiteral("When?"));

    // Asks again for a rebuild, whether or not the monitor's own timer took the first command
    // during the wait above.
    state.commands.MonitorCommand = 99;
    monitor->Timer2_Timer();  // the supplier's details arrive
    // The panel follows the focus here, without any mouse event: it appears with the focus in the
    // response list and goes when the focus returns to the reply box.
    monitor->list1->setFocus();
    EXPECT_TRUE(monitor->frlev->isVisible());
    monitor->treact->setFocus();
    EXPECT_FALSE(monitor->frlev->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(client.windows.existing(window::kResponseMonitor), nullptr);
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(waitFor([&] { return w->isActiveWindow(); }));
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(client.windows.existing(window::kReactionList), nullptr);
}

// Three reactions are stored, so rows would appear if 98 were treated like 99.
TEST_F(ReactionListWindow, CommandNinetyEightIsResetWithoutFilling) {
    addReactions(kQuestion, 3);
    kwelprea* w = list();
    state.commands.ReactionListCommand = 98;
    w->Timer1_Timer();
    EXPECT_EQ(state.commands.ReactionListCommand, 0);
    EXPECT_EQ(shownRows(w), 0);
}

TEST_F(ReactionListWindow, CloseClosesTheWholeFlowPagingTheOtherTwo) {
    addReactions(kQuestion, 15);
    kwelprea* w = open();
    // Both windows are made but not shown; paging has to close them all the same, since they
    // belong to the reaction that was on screen before.
    client.windows.get(window::kResponseMonitor);
    client.windows.get(window::kOfferForm);
    w->cvraag_Click(0);
    EXPECT_EQ(client.windows.existing(window::kResponseMonitor), nullptr);
    EXPECT_EQ(client.windows.existing(window::kOfferForm), nullptr);
    EXPECT_NE(client.windows.existing(window::kReactionList), nullptr);

    // Paging closed the monitor, so it is made again to give Close something to take along.
    client.windows.get(window::kResponseMonitor);
    w->cvraag_Click(4);
    EXPECT_EQ(client.windows.existing(window::kResponseMonitor), nullptr);
    EXPECT_EQ(client.windows.existing(window::kReactionList), nullptr);
    settle();
}

TEST_F(ReactionListWindow, CaptionsComeFromTheTextTableOnlyWhenLoaded) {
    state.language.TextTable.set(30, "Verder");
    state.language.TextTable.set(81, "Reacties");
    EXPECT_EQ(list()->cvraag[0]->text(), QStringLiteral("Verder"));
    EXPECT_EQ(list()->fr_vraag->title(), QStringLiteral("Reacties"));
    // The next checks need a newly made window, because they look at the captions a window gets
    // when it is created.
    client.windows.close(window::kReactionList);
    settle();
    // Texts 30 and 81 are still in the table, yet without "OK" in text 108 the built-in captions
    // are used.
    state.language.TextTable.set(108, "NO");
    EXPECT_EQ(list()->cvraag[0]->text(), QStringLiteral("&Forward"));
    EXPECT_EQ(list()->fr_vraag->title(), QStringLiteral("Reactions"));
}

}  // namespace
}  // namespace qova::test
