#pragma once

#include <functional>
#include <string>

namespace qova {

struct CoreState;

// The decisions of the main window's timers, without widgets. The windows carry them out.
namespace scheduler {

inline constexpr int kStartStep = 503;
inline constexpr int kConnectionTestStep = 299;
inline constexpr int kQuestionRefreshStep = 255;
// A step no timer runs: the start-up stands still, and the status label stays, until a
// window restarts it.
inline constexpr int kHeldStep = 99;
inline constexpr int kIdleTicksForTray = 30;
inline constexpr int kIdleMinimumCycle = 60;
inline constexpr int kActiveMinimumCycle = 5;

// The limits of a stored poll cycle, in Timer5 ticks, and the cycle a record without one
// takes when the account names none either: a poll a minute.
inline constexpr double kMinCycle = 5, kMaxCycle = 65000, kDefaultCycle = 30;

// A cycle as the record stores it: decimal text without sign or leading blank, fifteen
// significant digits ("12.5" stays "12.5").
std::string cycleText(double cycle);

// The poll cycle the timers count: list B item 0 when it is a positive number. An item
// that is empty, 0 or no number would switch the change poll off for good, so it stands
// for the account's cycle (SettingsValues 10, which the account fetch fills) when that is
// a positive number, else kDefaultCycle, held to kMinCycle..kMaxCycle.
double pollCycle(const CoreState& s);

// pollCycle, and an item that stood for another cycle now holds it, so that the next
// write of the record stores it.
double settlePollCycle(CoreState& s);

// Timer5 without its two actions: counts an idle tick, counts the poll cycle down and,
// when it reaches 0 (or passes it, after a cycle with a fraction), reloads it from the
// poll cycle with its minima. The caller moves to the tray and polls as the result says.
struct PollTick {
    bool poll = false;
    bool toTray = false;
};
PollTick pollTick(CoreState& s, bool newQuestionPanelShown);

// How many of the next Timer5 ticks would only count (no change poll, no move to the
// tray): -1 while the countdown stands still (polling suspended), for as long as that lasts.
int quietPollTicks(const CoreState& s);

// Counts up to `ticks` Timer5 ticks that the timer slept through, as pollTick would, but
// stops before a tick that would poll: that one is left to the timer. Returns the ticks
// counted.
int countQuietPollTicks(CoreState& s, int ticks);

// Timer2: whether the status label goes away (nothing to do, member confirmed, questions
// found, and the last question answer came whole).
bool hideStatusLabel(const CoreState& s);

// What the decisions below read of the connection (the network's part): whether the home
// host was reached and what the service said to the connection test.
struct Link {
    bool online = false;
    int connectState = 0;  // 0 no answer, 1 the service answered, 2 member confirmed
    bool confirmed() const { return connectState == 2; }
};

// Timer3: the connection test is tried again while the home host did not resolve, and in
// either mode while the service has not answered it, unless the member switched polling
// off (Disconnect), which only Test connection undoes.
bool retryConnection(const CoreState& s, Link link);

// What step 501 does besides its fixed actions.
struct Step501 {
    bool enableHelpsAndExtra = false;
    bool enableSqova = false;
    bool removeOldAndFetchAccount = false;
    bool changePoll = false;
};
Step501 planStep501(const CoreState& s, Link link);

// What step 500 asks for. The list and fetch decisions are taken again after the
// identification check, which may deliver an identification in the same step.
struct Step500 {
    bool checkAndCatalogue = false;
    bool showQuestionList = false;
    bool fetchQuestions = false;
};
Step500 planStep500(const CoreState& s, Link link);

// Step 500 shows text 36 ("No questions found") only when the connection test succeeded
// and the fetch found none: after a failed test, or an answer that did not come whole, the
// status keeps saying why (texts 105 and 106).
bool reportNoQuestions(const CoreState& s, Link link);

// To Tray step 1: the question list is shown so that it is there when the window returns.
bool showQuestionListInTray(const CoreState& s, Link link);

// Timer1: the logo is shown unless a panel covers it.
bool showLogo(bool questionListShown, int questionsFound, bool systemPanelShown,
              bool urlPanelShown);

}  // namespace scheduler

// Where the main window's timers stand: the step of the start-up sequence (0 when none
// runs), whether the start-up ran once, the ticks since the member last acted and the ticks
// to the next change poll. Windows ask for a step through the operations; the start-up
// sequence and the poll tick move it on.
struct Scheduler {
    int SchedulerStep = 0;
    bool StartupDone = false;
    int IdleTicks = 0;  // stops at 32767
    double CycleCountdown = 0;
    // Told before a window asks for a step or the member acts: the main window's timers,
    // which rest while their ticks have nothing to do, count what they slept through and
    // tick again.
    std::function<void()> beforeTrigger;

    // The whole start-up again: connection test, identification, catalogue and questions.
    void restartStartup() { trigger(scheduler::kStartStep); }
    // Only the connection test, after the connection settings changed.
    void askConnectionTest() { trigger(scheduler::kConnectionTestStep); }
    // The question list fetched again, after the member acted on a reaction.
    void askRefresh() { trigger(scheduler::kQuestionRefreshStep); }
    // The start-up stops where it stood (the member cleared the identification).
    void holdStartup() { trigger(scheduler::kHeldStep); }
    // Every key and click in any window of the client: the idle rule counts from 0 again.
    void userActed() {
        if (beforeTrigger) beforeTrigger();
        IdleTicks = 0;
    }
    void countIdleTick() {
        if (IdleTicks < 32767) ++IdleTicks;
    }

  private:
    void trigger(int step) {
        if (beforeTrigger) beforeTrigger();
        SchedulerStep = step;
    }
};

}  // namespace qova
