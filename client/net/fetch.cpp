#include "client/net/fetch.h"

#include <ctime>

#include "client/core/client_state.h"
#include "client/net/activity_log.h"
#include "platform/http_client.h"

namespace qova {

std::string currentTimeOfDay() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[9] = {};
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

Fetcher::Fetcher(HttpClient& http) : http_(http), clock_(currentTimeOfDay) {}

void Fetcher::geturl(ClientState& state, const FetchPolicy& policy) {
    fetchUrl(state, state.RequestUrl, policy);
}

void Fetcher::fetchUrl(ClientState& state, const std::string& url, const FetchPolicy& policy) {
    if (state.OnlineFlag == 1 || policy.sendWhileOffline) {
        const bool busy = policy.showBusy && state.CurrentAction != " GETCHANGE ";
        if (busy && busy_) busy_(true);
        state.ResponseText = http_.get(url, state.UseProxy == 1 ? state.ProxyAddress : "");
        if (busy && busy_) busy_(false);
    } else if (policy.emptyWhenOffline) {
        state.ResponseText.clear();
    }
    if (policy.writeLog && state.LogToFile == 1) loghandle(state, url, clock_());
}

}  // namespace qova
