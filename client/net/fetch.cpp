#include "client/net/fetch.h"

#include <QCoreApplication>
#include <atomic>
#include <ctime>
#include <thread>
#include <utility>

#include "client/core/client_state.h"
#include "client/net/activity_log.h"
#include "client/net/request_gate.h"
#include "platform/http_client.h"
#include "shared/wait.h"

namespace qova {
namespace {

// Freeing an answer this big leaves memory with the allocator; it is handed back.
constexpr std::size_t kLargeAnswer = 4u << 20;

}  // namespace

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

void Fetcher::fetchUrl(ClientState& state, const std::string& requested,
                       const FetchPolicy& policy) {
    if (inFlight_) {
        // Reached from a handler that ran during another request's wait: one request at a
        // time, so this one is not sent (nor logged) and its caller sees no answer.
        ++refused_;
        state.ResponseText.clear();
        return;
    }
    // Handlers that run during the wait may set RequestUrl for themselves.
    const std::string url = requested;
    if (state.OnlineFlag == 1 || policy.sendWhileOffline) {
        const bool busy = policy.showBusy && state.CurrentAction != " GETCHANGE ";
        if (busy && busy_) busy_(true);
        std::string body = transfer(state, url, state.UseProxy == 1 ? state.ProxyAddress : "");
        bool large = false;
        {
            const std::string old = std::exchange(state.ResponseText, std::move(body));
            large = old.capacity() >= kLargeAnswer;
        }
        if (large) releaseFreeMemory();
        if (busy && busy_) busy_(false);
    } else if (policy.emptyWhenOffline) {
        state.ResponseText.clear();
    }
    if (policy.writeLog && state.LogToFile == 1) loghandle(state, url, clock_());
}

std::string Fetcher::transfer(ClientState& state, const std::string& url,
                              const std::string& proxy) {
    if (ended_) return {};
    if (!QCoreApplication::instance()) return http_.get(url, proxy);  // nothing to keep painting

    inFlight_ = true;
    const RequestHold hold;
    // The request state belongs to this request until its answer is in.
    const std::string query = state.RequestQuery, requestUrl = state.RequestUrl,
                      action = state.CurrentAction;
    std::string body;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        body = http_.get(url, proxy);
        done = true;
        wakeWaiter();
    });
    // The transfer's own limits end it; the wait has none of its own.
    waitWhile([&done] { return !done; }, std::chrono::milliseconds::max());
    worker.join();
    state.RequestQuery = query;
    state.RequestUrl = requestUrl;
    state.CurrentAction = action;
    inFlight_ = false;
    return body;
}

void Fetcher::endAll() {
    ended_ = true;
    http_.abortAll();
}

}  // namespace qova
