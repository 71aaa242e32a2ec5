#include "client/net/connection.h"

#include "client/net/client_state.h"
#include "client/net/fetch.h"

namespace qova {

std::optional<std::string> Connection::proxyNow() const {
    if (!UseProxy) return std::string();
    return proxyEndpoint(ProxyAddress);
}

namespace scheduler {

bool retryConnection(const ClientState& s) {
    return !s.connection.OnlineFlag ||
           (s.connection.ConnectState == 0 && !s.status.PollingSuspended);
}

Step501 planStep501(const ClientState& s) {
    Step501 p;
    const bool confirmed = s.connection.confirmed();
    p.enableHelpsAndExtra = confirmed;
    p.enableSqova = confirmed && s.settings.ClientId != 0;
    p.removeOldAndFetchAccount = s.settings.ClientId != 0 && confirmed && !s.scheduler.StartupDone;
    p.changePoll = s.settings.ClientId != 0;
    return p;
}

Step500 planStep500(const ClientState& s) {
    Step500 p;
    const bool confirmed = s.connection.confirmed();
    p.checkAndCatalogue = confirmed;
    p.showQuestionList = confirmed && s.changes.AccountState != 2 && s.settings.ClientId != 0;
    p.fetchQuestions = confirmed && s.settings.ClientId != 0;
    return p;
}

bool reportNoQuestions(const ClientState& s) {
    return s.connection.confirmed() && s.questions.QuestionsFound == 0 &&
           !s.questions.QuestionAnswerCut;
}

bool showQuestionListInTray(const ClientState& s) {
    return s.changes.AccountState != 2 && s.settings.ClientId != 0 && s.connection.confirmed();
}

}  // namespace scheduler

namespace settings {

LoadResult applyRecord(ClientState& s) {
    const LoadResult result = applyRecordLists(s);
    s.connection.UseProxy = s.settings.SettingsExtras[kProxyModeItem] == "proxy";
    return result;
}

}  // namespace settings
}  // namespace qova
