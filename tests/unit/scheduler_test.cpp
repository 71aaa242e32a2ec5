// The scheduler: pollTick's countdown, the retry timer and the start-up step table.

#include <gtest/gtest.h>

#include "client/core/scheduler.h"
#include "client/net/client_state.h"

namespace qova {
namespace {

// One tick of pollTick: the state before it, the answer expected from it and the two counters it
// leaves behind. The countdown is a double, so it may pass 0 without hitting it.
struct PollCase {
    const char* name;
    const char* cycle;  // stored poll cycle, list B item 0
    double countdown;   // before the tick
    int idle;           // before the tick
    int testMode;
    int suspended;
    bool newQuestionShown;
    // expected
    bool poll;
    bool toTray;
    double countdownAfter;
    int idleAfter;
};

TEST(PollTick, CountsDownAndReloadsTheCycleWithItsMinima) {
    // A tick adds 1 to the idle count and takes 1 from the countdown; at 0 or below it polls and
    // reloads. The stored cycle has a floor of 5 for an active member and of 60 once the idle
    // count reaches 30; a cycle of 0 counts as 30. With 29 idle ticks and a cycle of 30, the tick
    // makes 30, so the client polls, goes to the tray and reloads 60. Such a poll also puts a
    // higher idle count, such as 100, back to 30.
    const PollCase cases[] = {
        {"counting down", "30", 5, 0, 0, 0, false, false, false, 4, 1},
        {"reload active", "30", 1, 0, 0, 0, false, true, false, 30, 1},
        {"active minimum 5", "2", 1, 3, 0, 0, false, true, false, 5, 4},
        {"idle goes to tray", "30", 1, 29, 0, 0, false, true, true, 60, 30},
        {"idle keeps a long cycle", "90", 1, 100, 0, 0, false, true, true, 90, 30},
        {"idle in test mode stays", "30", 1, 29, 1, 0, false, true, false, 30, 30},
        {"idle while typing a question", "30", 1, 40, 0, 0, true, true, false, 60, 30},
        {"cycle 0 polls a minute", "0", 1, 0, 0, 0, false, true, false, 30, 1},
        {"empty cycle polls a minute", "", 1, 0, 0, 0, false, true, false, 30, 1},
        {"a countdown past 0 reloads", "30", -7, 0, 0, 0, false, true, false, 30, 1},
        {"a fraction passes 0", "2.5", 0.5, 0, 0, 0, false, true, false, 5, 1},
        {"suspended stops the countdown", "30", 1, 0, 0, 1, false, false, false, 1, 1},
        {"idle stops at 32767", "30", 9, 32767, 0, 0, false, false, false, 8, 32767},
    };
    for (const auto& c : cases) {
        ClientState s;
        s.settings.SettingsExtras[0] = c.cycle;
        s.scheduler.CycleCountdown = c.countdown;
        s.scheduler.IdleTicks = c.idle;
        s.status.TestMode = c.testMode;
        s.status.PollingSuspended = c.suspended;
        // Test mode keeps both the window and the short cycle. A new question on screen prevents
        // the move to the tray but not the cycle of 60. Suspending freezes the countdown while the
        // idle count goes on.
        const auto tick = scheduler::pollTick(s, c.newQuestionShown);
        EXPECT_EQ(tick.poll, c.poll) << c.name;
        EXPECT_EQ(tick.toTray, c.toTray) << c.name;
        EXPECT_DOUBLE_EQ(s.scheduler.CycleCountdown, c.countdownAfter) << c.name;
        EXPECT_EQ(s.scheduler.IdleTicks, c.idleAfter) << c.name;
    }
}

// Whatever the cycle item holds, the poll comes back on a cycle, for an active member.
TEST(PollTick, EveryCycleItemKeepsPolling) {
    struct Case {
        const char* cycle;
        int polls;  // in 300 ticks
    } const cases[] = {{"", 10}, {"0", 10}, {"-5", 10}, {"x", 10}, {"12.5", 24}, {"60", 5}};
    // The countdown starts at 1, so the first tick polls and then one poll follows per cycle. For
    // 30 that is ticks 1, 31 and so on up to 271, 10 in 300. With 12.5 it takes 13 ticks to pass
    // 0, so 1 + 299 / 13 gives 24.
    for (const Case& c : cases) {
        ClientState s;
        s.settings.SettingsExtras[0] = c.cycle;
        s.scheduler.CycleCountdown = 1;
        int polls = 0;
        for (int i = 0; i < 300; ++i) {
            // Keeps the member active; otherwise the idle count would reach 30 and a cycle of 30
            // would be reloaded as 60.
            s.scheduler.IdleTicks = 0;
            polls += scheduler::pollTick(s, false).poll ? 1 : 0;
        }
        EXPECT_EQ(polls, c.polls) << c.cycle;
    }
}

// At rest Timer5 sleeps through the ticks that only count and counts them when it wakes:
// its poll, its move to the tray and its counts come on the same tick as when it ticks
// every 2 seconds; a tick that would poll is never counted away.
TEST(PollTick, SleepingThroughQuietTicksPollsOnTheSameTick) {
    // Quiet ticks are those before the one that polls: a countdown of 60 has 59, and 4.5 has 4,
    // since the fourth leaves 0.5 and the fifth passes 0. The value -1 stands for a suspended
    // poll, where no tick will act.
    struct Case {
        const char* name;
        const char* cycle;
        double countdown;
        int idle;
        bool suspended;
        int quiet;  // expected quiet ticks
    } const cases[] = {
        {"idle cycle of 60", "30", 60, 30, false, 59},
        {"a fraction", "2.5", 4.5, 0, false, 4},
        {"polls on the next tick", "30", 1, 0, false, 0},
        {"one quiet tick", "30", 2, 0, false, 1},
        {"a countdown past 0", "30", -3, 0, false, 0},
        {"idle count stops at 32767", "30", 40, 32760, false, 39},
        {"suspended stands still", "30", 10, 5, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientState ticking;
        ticking.settings.SettingsExtras[0] = c.cycle;
        ticking.scheduler.CycleCountdown = c.countdown;
        ticking.scheduler.IdleTicks = c.idle;
        ticking.status.PollingSuspended = c.suspended;
        // Copied before anything runs, so the two states can differ just by the way the ticks are
        // counted.
        ClientState sleeping = ticking;
        const int quiet = scheduler::quietPollTicks(sleeping);
        EXPECT_EQ(quiet, c.quiet);
        // Ticking: the quiet ticks find nothing to do, then the next one acts.
        const int slept = quiet < 0 ? 100 : quiet;
        for (int i = 0; i < slept; ++i) {
            const auto tick = scheduler::pollTick(ticking, false);
            ASSERT_FALSE(tick.poll || tick.toTray) << "tick " << i;
        }
        EXPECT_EQ(scheduler::countQuietPollTicks(sleeping, slept), slept);
        EXPECT_DOUBLE_EQ(sleeping.scheduler.CycleCountdown, ticking.scheduler.CycleCountdown);
        EXPECT_EQ(sleeping.scheduler.IdleTicks, ticking.scheduler.IdleTicks);
        const auto a = scheduler::pollTick(ticking, false);
        const auto b = scheduler::pollTick(sleeping, false);
        EXPECT_EQ(a.poll, b.poll);
        EXPECT_EQ(a.toTray, b.toTray);
        EXPECT_EQ(a.poll, quiet >= 0);
        // Woken early (the member acted), it counts what passed and leaves the poll to
        // the timer: never more than the quiet ticks.
        ClientState early = sleeping;
        // The copied state has already polled and reloaded, so both counters go back to their
        // values from before the sleep.
        early.scheduler.CycleCountdown = c.countdown;
        early.scheduler.IdleTicks = c.idle;
        if (quiet >= 0) {
            // Asked for 5 ticks too many, it stops at the last quiet one and leaves the polling
            // tick to pollTick.
            EXPECT_EQ(scheduler::countQuietPollTicks(early, quiet + 5), quiet);
        }
    }
}

// The retry timer tries Test connection again while the home host does not resolve, and in
// either mode while the service has not answered the test; a member's Disconnect stays
// unless the host is unknown, as before.
TEST(RetryTimer, RetriesWhileOfflineOrUnansweredUnlessDisconnected) {
    // While offline a retry is due whatever the other two values say. Online, connectState 0 is
    // the one state that still waits for an answer (1 is answered, 2 is membership confirmed), and
    // there a suspended poll holds the retry back.
    struct Case {
        const char* name;
        int online, connectState, suspended;
        bool retry;
    } const cases[] = {
        {"offline", 0, 0, 0, true},
        {"offline, disconnected", 0, 0, 1, true},
        {"no answer (proxy mode, or the service down)", 1, 0, 0, true},
        {"no answer, disconnected by the member", 1, 0, 1, false},
        {"the service answered", 1, 1, 0, false},
        {"membership confirmed", 1, 2, 0, false},
    };
    for (const Case& c : cases) {
        ClientState s;
        s.connection.OnlineFlag = c.online;
        s.connection.ConnectState = c.connectState;
        s.status.PollingSuspended = c.suspended;
        EXPECT_EQ(scheduler::retryConnection(s, s.connection.link()), c.retry) << c.name;
    }
}

// Inputs and both step plans in one row. In the cases below a connectState of 2 opens the member's
// functions, a clientId of 0 shuts those that need an identification, and a startupDone of 0 marks
// the first pass.
struct StepCase {
    const char* name;
    int connectState;
    long clientId;
    int startupDone;
    int accountState;
    // step 501
    bool helpsAndExtra, sqova, removeOld, changePoll;
    // step 500
    bool catalogue, showList, fetch;
};

TEST(StepTable, DecisionsFollowMembershipIdentificationAndFirstPass) {
    // The change poll depends on the identification alone, so it is planned even with no answer
    // from the service. Removing old items belongs to the first pass and is not repeated on a
    // later one. An accountState of 2 hides the question list, yet the questions are still
    // fetched.
    const StepCase cases[] = {
        {"member with id, first pass", 2, 7, 0, 0, true, true, true, true, true, true, true},
        {"member with id, later pass", 2, 7, 1, 0, true, true, false, true, true, true, true},
        {"member without id", 2, 0, 0, 0, true, false, false, false, true, false, false},
        {"service answered only", 1, 7, 0, 0, false, false, false, true, false, false, false},
        {"no answer", 0, 7, 0, 0, false, false, false, true, false, false, false},
        {"disconnected by the service", 2, 7, 1, 2, true, true, false, true, true, false, true},
    };
    for (const auto& c : cases) {
        ClientState s;
        s.connection.ConnectState = c.connectState;
        s.settings.ClientId = c.clientId;
        s.scheduler.StartupDone = c.startupDone;
        s.changes.AccountState = c.accountState;
        const auto p1 = scheduler::planStep501(s, s.connection.link());
        EXPECT_EQ(p1.enableHelpsAndExtra, c.helpsAndExtra) << c.name;
        EXPECT_EQ(p1.enableSqova, c.sqova) << c.name;
        EXPECT_EQ(p1.removeOldAndFetchAccount, c.removeOld) << c.name;
        EXPECT_EQ(p1.changePoll, c.changePoll) << c.name;
        const auto p0 = scheduler::planStep500(s, s.connection.link());
        EXPECT_EQ(p0.checkAndCatalogue, c.catalogue) << c.name;
        EXPECT_EQ(p0.showQuestionList, c.showList) << c.name;
        EXPECT_EQ(p0.fetchQuestions, c.fetch) << c.name;
    }
}

// A count of 0 is worth reporting once the membership is confirmed; with connectState 0 or 1 it
// may just mean that nothing was fetched.
TEST(StepTable, NoQuestionsFoundOnlyAfterASuccessfulConnectionTest) {
    struct Case {
        int connectState;
        int questionsFound;
        bool text36;
    } const cases[] = {{0, 0, false}, {1, 0, false}, {2, 0, true}, {2, 1, false}};
    for (const auto& c : cases) {
        ClientState s;
        s.connection.ConnectState = c.connectState;
        s.questions.QuestionsFound = c.questionsFound;
        EXPECT_EQ(scheduler::reportNoQuestions(s, s.connection.link()), c.text36) << c.connectState;
    }
}

// Starts from a state that hides the label and changes one condition at a time, restoring it
// before the next, so each is shown to be enough to keep the label.
TEST(StepTable, StatusLabelGoesOnlyWhenIdleConfirmedAndQuestionsFound) {
    ClientState s;
    s.scheduler.SchedulerStep = 0;
    s.status.MemberUnconfirmed = false;
    s.questions.QuestionsFound = 1;
    EXPECT_TRUE(scheduler::hideStatusLabel(s));
    s.questions.QuestionsFound = 0;
    EXPECT_FALSE(scheduler::hideStatusLabel(s));
    s.questions.QuestionsFound = 1;
    s.status.MemberUnconfirmed = true;
    EXPECT_FALSE(scheduler::hideStatusLabel(s));
    s.status.MemberUnconfirmed = false;
    s.scheduler.SchedulerStep = 99;
    EXPECT_FALSE(scheduler::hideStatusLabel(s));
}

// A list that is shown but empty leaves the logo in view, while 3 entries cover it. Either of the
// last two flags hides it even without a list.
TEST(StepTable, LogoIsHiddenByAFilledListOrAnotherPanel) {
    EXPECT_TRUE(scheduler::showLogo(false, 0, false, false));
    EXPECT_TRUE(scheduler::showLogo(true, 0, false, false));
    EXPECT_FALSE(scheduler::showLogo(true, 3, false, false));
    EXPECT_FALSE(scheduler::showLogo(false, 0, true, false));
    EXPECT_FALSE(scheduler::showLogo(false, 0, false, true));
}

}  // namespace
}  // namespace qova
