/*
 * Times the polls and decides, from the shared state and the link passed in, what may be shown,
 * fetched or retried. pollTick runs the countdown and refills it through settlePollCycle, which
 * stores the cycle pollCycle chose when the settings hold none. quietPollTicks and
 * countQuietPollTicks apply the same countdown rule to a run of ticks that do not poll. The
 * remaining functions change nothing and leave acting on the answer to their caller.
 */
#include "client/core/scheduler.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/core/client_state.h"
#include "client/core/settings_record.h"
#include "shared/numbers.h"

namespace qova::scheduler {

std::string cycleText(double cycle) {
    // The range never needs an exponent.
    char text[32] = {};
    // Drops trailing zeros: 60 becomes "60" and 2.5 stays "2.5".
    std::snprintf(text, sizeof text, "%.15g", cycle);
    return text;
}

double pollCycle(const CoreState& s) {
    const double stored = readNumber(s.settings.SettingsExtras[settings::kPollCycleItem]);
    // A stored cycle is used as it is; only the account's cycle or the default is clamped.
    if (stored > 0) return stored;
    const double account = readNumber(s.settings.SettingsValues[settings::kCycleCopyItem]);
    return std::clamp(account > 0 ? account : kDefaultCycle, kMinCycle, kMaxCycle);
}

double settlePollCycle(CoreState& s) {
    const double cycle = pollCycle(s);
    if (!(readNumber(s.settings.SettingsExtras[settings::kPollCycleItem]) > 0))
        s.settings.SettingsExtras[settings::kPollCycleItem] = cycleText(cycle);
    return cycle;
}

PollTick pollTick(CoreState& s, bool newQuestionPanelShown) {
    PollTick tick;
    // Counted before the suspension test, so idle time goes on while polling is suspended.
    s.scheduler.countIdleTick();
    if (s.status.PollingSuspended) return tick;  // the countdown stops
    s.scheduler.CycleCountdown -= 1;
    if (s.scheduler.CycleCountdown > 0) return tick;

    // The minimums below raise only this countdown; the cycle in the settings keeps its value.
    s.scheduler.CycleCountdown = settlePollCycle(s);
    if (s.scheduler.IdleTicks >= kIdleTicksForTray && !s.status.TestMode) {
        // Held at the threshold so that the count does not grow from poll to poll.
        s.scheduler.IdleTicks = kIdleTicksForTray;
        if (s.scheduler.CycleCountdown < kIdleMinimumCycle)
            s.scheduler.CycleCountdown = kIdleMinimumCycle;
        tick.toTray = !newQuestionPanelShown;
    }
    if (s.scheduler.CycleCountdown < kActiveMinimumCycle)
        s.scheduler.CycleCountdown = kActiveMinimumCycle;
    tick.poll = true;
    return tick;
}

int quietPollTicks(const CoreState& s) {
    if (s.status.PollingSuspended) return -1;
    // The tick that brings the countdown to 0 or below polls: ceil(countdown) - 1 come first.
    const double c = s.scheduler.CycleCountdown;
    // Written as a negation so that a countdown that is not a number also gives 0. A countdown of
    // 2.5 gives 2: the ticks leave 1.5 and 0.5, and the third one polls.
    if (!(c > 1)) return 0;
    const double ticks = std::ceil(c) - 1;
    // The cap keeps the conversion within the range of int.
    return ticks > 1e9 ? 1000000000 : static_cast<int>(ticks);
}

// Does the counting of pollTick for up to `ticks` ticks but stops before the one that would poll,
// so the result can be smaller than asked. From a countdown of 3, five ticks count 2 and leave 1;
// the next pollTick then polls. While polling is suspended only the idle count moves.
int countQuietPollTicks(CoreState& s, int ticks) {
    int counted = 0;
    for (; counted < ticks; ++counted) {
        if (!s.status.PollingSuspended && !(s.scheduler.CycleCountdown - 1 > 0)) break;
        s.scheduler.countIdleTick();
        if (!s.status.PollingSuspended) s.scheduler.CycleCountdown -= 1;
    }
    return counted;
}

bool hideStatusLabel(const CoreState& s) {
    return s.scheduler.SchedulerStep == 0 && !s.status.MemberUnconfirmed &&
           s.questions.QuestionsFound != 0 && !s.questions.QuestionAnswerCut;
}

bool showLogo(bool questionListShown, int questionsFound, bool systemPanelShown,
              bool urlPanelShown) {
    if (questionListShown && questionsFound != 0) return false;
    return !systemPanelShown && !urlPanelShown;
}

bool retryConnection(const CoreState& s, Link link) {
    // Offline is reason enough even with polling suspended; online, a suspension holds the retry
    // back.
    return !link.online || (link.connectState == 0 && !s.status.PollingSuspended);
}

Step501 planStep501(const CoreState& s, Link link) {
    Step501 p;
    const bool confirmed = link.confirmed();
    p.enableHelpsAndExtra = confirmed;
    p.enableSqova = confirmed && s.settings.ClientId != 0;
    p.removeOldAndFetchAccount = s.settings.ClientId != 0 && confirmed && !s.scheduler.StartupDone;
    // Needs only a client id, not a confirmed link, unlike the other steps planned here.
    p.changePoll = s.settings.ClientId != 0;
    return p;
}

Step500 planStep500(const CoreState& s, Link link) {
    Step500 p;
    const bool confirmed = link.confirmed();
    p.checkAndCatalogue = confirmed;
    // State 2 is the kind a "QC2Q" message carries. It keeps the list hidden, while the questions
    // are still fetched.
    p.showQuestionList = confirmed && s.changes.AccountState != 2 && s.settings.ClientId != 0;
    p.fetchQuestions = confirmed && s.settings.ClientId != 0;
    return p;
}

bool reportNoQuestions(const CoreState& s, Link link) {
    // After a cut answer a count of 0 does not show that there are no questions.
    return link.confirmed() && s.questions.QuestionsFound == 0 && !s.questions.QuestionAnswerCut;
}

bool showQuestionListInTray(const CoreState& s, Link link) {
    return s.changes.AccountState != 2 && s.settings.ClientId != 0 && link.confirmed();
}

}  // namespace qova::scheduler
