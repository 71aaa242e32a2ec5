#include "client/core/scheduler.h"

#include "client/core/client_state.h"
#include "shared/numbers.h"

namespace qova::scheduler {

PollTick pollTick(ClientState& s, bool newQuestionPanelShown) {
    PollTick tick;
    countIdleTick(s);
    if (s.PollingSuspended != 1) s.CycleCountdown -= 1;
    if (s.CycleCountdown != 0) return tick;

    s.CycleCountdown = readNumber(s.SettingsExtras[0]);
    if (s.IdleTicks >= kIdleTicksForTray && s.TestMode != 1) {
        s.IdleTicks = kIdleTicksForTray;
        if (s.CycleCountdown < kIdleMinimumCycle) s.CycleCountdown = kIdleMinimumCycle;
        tick.toTray = !newQuestionPanelShown;
    }
    if (s.CycleCountdown < kActiveMinimumCycle) s.CycleCountdown = kActiveMinimumCycle;
    tick.poll = true;
    return tick;
}

bool hideStatusLabel(const ClientState& s) {
    return s.SchedulerStep == 0 && s.MemberUnconfirmed == 0 && s.QuestionsFound != 0 &&
           s.QuestionAnswerCut == 0;
}

Step501 planStep501(const ClientState& s) {
    Step501 p;
    const bool confirmed = s.ConnectState == 2;
    p.enableHelpsAndExtra = confirmed;
    p.enableSqova = confirmed && s.ClientId != 0;
    p.removeOldAndFetchAccount = s.ClientId != 0 && confirmed && s.StartupDone != 1;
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
