#include "client/core/scheduler.h"

#include <algorithm>
#include <cstdio>

#include "client/core/client_state.h"
#include "client/core/settings_record.h"
#include "shared/numbers.h"

namespace qova::scheduler {

std::string cycleText(double cycle) {
    // The range never needs an exponent.
    char text[32] = {};
    std::snprintf(text, sizeof text, "%.15g", cycle);
    return text;
}

double pollCycle(const ClientState& s) {
    const double stored = readNumber(s.SettingsExtras[settings::kPollCycleItem]);
    if (stored > 0) return stored;
    const double account = readNumber(s.SettingsValues[settings::kCycleCopyItem]);
    return std::clamp(account > 0 ? account : kDefaultCycle, kMinCycle, kMaxCycle);
}

double settlePollCycle(ClientState& s) {
    const double cycle = pollCycle(s);
    if (!(readNumber(s.SettingsExtras[settings::kPollCycleItem]) > 0))
        s.SettingsExtras[settings::kPollCycleItem] = cycleText(cycle);
    return cycle;
}

PollTick pollTick(ClientState& s, bool newQuestionPanelShown) {
    PollTick tick;
    s.scheduler.countIdleTick();
    if (s.PollingSuspended == 1) return tick;  // the countdown stops
    s.scheduler.CycleCountdown -= 1;
    if (s.scheduler.CycleCountdown > 0) return tick;

    s.scheduler.CycleCountdown = settlePollCycle(s);
    if (s.scheduler.IdleTicks >= kIdleTicksForTray && s.TestMode != 1) {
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

bool retryConnection(const ClientState& s) {
    return s.OnlineFlag != 1 || (s.ConnectState == 0 && s.PollingSuspended != 1);
}

bool hideStatusLabel(const ClientState& s) {
    return s.scheduler.SchedulerStep == 0 && s.MemberUnconfirmed == 0 && s.QuestionsFound != 0 &&
           s.QuestionAnswerCut == 0;
}

Step501 planStep501(const ClientState& s) {
    Step501 p;
    const bool confirmed = s.ConnectState == 2;
    p.enableHelpsAndExtra = confirmed;
    p.enableSqova = confirmed && s.ClientId != 0;
    p.removeOldAndFetchAccount = s.ClientId != 0 && confirmed && s.scheduler.StartupDone != 1;
    p.changePoll = s.ClientId != 0;
    return p;
}

Step500 planStep500(const ClientState& s) {
    Step500 p;
    const bool confirmed = s.ConnectState == 2;
    p.checkAndCatalogue = confirmed;
    p.showQuestionList = confirmed && s.AccountState != 2 && s.ClientId != 0;
    p.fetchQuestions = confirmed && s.ClientId != 0;
    return p;
}

bool reportNoQuestions(const ClientState& s) {
    return s.ConnectState == 2 && s.QuestionsFound == 0 && s.QuestionAnswerCut == 0;
}

bool showLogo(bool questionListShown, int questionsFound, bool systemPanelShown,
              bool urlPanelShown) {
    if (questionListShown && questionsFound != 0) return false;
    return !systemPanelShown && !urlPanelShown;
}

bool showQuestionListInTray(const ClientState& s) {
    return s.AccountState != 2 && s.ClientId != 0 && s.ConnectState == 2;
}

}  // namespace qova::scheduler
