#include "client/net/fetch.h"

#include <QCoreApplication>
#include <atomic>
#include <cctype>
#include <ctime>
#include <utility>

#include "client/net/activity_log.h"
#include "client/net/client_state.h"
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

std::optional<std::string> proxyEndpoint(std::string_view address) {
    const std::size_t first = address.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    address = address.substr(first, address.find_last_not_of(' ') - first + 1);

    std::string_view host = address;
    std::string_view port;
    if (address.front() == '[') {
        const std::size_t close = address.find(']');
        if (close == std::string_view::npos || close < 2) return std::nullopt;
        for (char c : address.substr(1, close - 1)) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
                return std::nullopt;
            }
        }
        host = address.substr(0, close + 1);
        const std::string_view rest = address.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else {
        if (const std::size_t colon = address.find(':'); colon != std::string_view::npos) {
            host = address.substr(0, colon);
            port = address.substr(colon + 1);
            if (port.empty()) return std::nullopt;
        }
        if (host.empty() || host.front() == '.' || host.front() == '-') return std::nullopt;
        for (char c : host) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') {
                return std::nullopt;
            }
        }
    }
    long number = 80;
    if (!port.empty()) {
        if (port.size() > 5) return std::nullopt;
        number = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            number = number * 10 + (c - '0');
        }
        if (number < 1 || number > 65535) return std::nullopt;
    }
    return std::string(host) + ":" + std::to_string(number);
}

Fetcher::Fetcher(HttpClient& http) : http_(http), clock_(currentTimeOfDay) {}

void Fetcher::geturl(ClientState& state, const FetchPolicy& policy) {
    fetchUrl(state, state.request.RequestUrl, policy);
}

void Fetcher::fetchUrl(ClientState& state, const std::string& requested,
                       const FetchPolicy& policy) {
    if (inFlight_) {
        // Reached from a handler that ran during another request's wait: one request at a
        // time, so this one is not sent (nor logged) and its caller sees no answer.
        ++refused_;
        state.request.ResponseText.clear();
        return;
    }
    // Handlers that run during the wait may set RequestUrl for themselves.
    const std::string url = requested;
    // Whatever the previous request left is no answer to this one.
    state.request.ResponseText.outdate();
    if (state.connection.OnlineFlag || policy.sendWhileOffline) {
        // Only host and port reach the HTTP layer: a typed scheme or user name is no proxy
        // address, and a proxy without port goes to 80.
        const std::optional<std::string> proxy = state.connection.proxyNow();
        if (!proxy) {
            state.request.ResponseText.clear();
        } else {
            const bool busy = policy.showBusy && state.request.CurrentAction != " GETCHANGE ";
            if (busy && busy_) busy_(true);
            bool whole = false;
            std::string body = transfer(state, url, *proxy, whole);
            bool large = false;
            {
                const Answer old =
                    std::exchange(state.request.ResponseText, Answer(std::move(body), whole));
                large = old.received().capacity() >= kLargeAnswer;
            }
            if (large) releaseFreeMemory();
            if (busy && busy_) busy_(false);
            if (transferred_ && !ended_) transferred_(state.request.ResponseText.whole());
        }
    } else if (policy.emptyWhenOffline) {
        state.request.ResponseText.clear();
    }
    if (policy.writeLog && state.log.LogToFile) loghandle(state, url, clock_());
}

std::string Fetcher::transfer(ClientState& state, const std::string& url, const std::string& proxy,
                              bool& whole) {
    whole = false;
    if (ended_) return {};
    if (!QCoreApplication::instance()) return http_.get(url, proxy, &whole);  // no painting

    inFlight_ = true;
    const RequestHold hold;
    // The request state belongs to this request until its answer is in.
    const std::string query = state.request.RequestQuery, requestUrl = state.request.RequestUrl,
                      action = state.request.CurrentAction;
    std::string body;
    std::atomic<bool> done{false};
    worker_.post([&] {
        body = http_.get(url, proxy, &whole);
        done = true;  // nothing of this call is touched after this
        wakeWaiter();
    });
    // The transfer's own limits end it; the wait has none of its own.
    waitWhile([&done] { return !done; }, std::chrono::milliseconds::max());
    state.request.RequestQuery = query;
    state.request.RequestUrl = requestUrl;
    state.request.CurrentAction = action;
    inFlight_ = false;
    return body;
}

bool Fetcher::waitAside(const std::function<bool()>& done) {
    if (inFlight_) {
        ++refused_;
        return false;
    }
    if (ended_) return false;
    inFlight_ = true;
    {
        const RequestHold hold;
        waitWhile([&] { return !ended_ && !done(); }, std::chrono::milliseconds::max());
    }
    inFlight_ = false;
    return !ended_;
}

void Fetcher::endAll() {
    ended_ = true;
    http_.abortAll();
}

}  // namespace qova
