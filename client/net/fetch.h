#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/net/fetch_worker.h"

namespace qova {

class HttpClient;
struct ClientState;

// What differs between the three callers of the fetch.
struct FetchPolicy {
    bool sendWhileOffline = false;  // send even when OnlineFlag is not set
    bool emptyWhenOffline = false;  // offline and not sent: the answer is empty
    bool writeLog = false;          // a log entry after every call while LogToFile is set
    bool showBusy = true;           // the busy pointer (never for the change poll)
};

// The main window: sends only when online, otherwise keeps the previous answer; logs.
inline constexpr FetchPolicy kMainWindowFetch{false, false, true, true};
// The response monitor: sends regardless of OnlineFlag, never logs.
inline constexpr FetchPolicy kMonitorFetch{true, false, false, true};
// The chat window: offline the answer is empty; never logs.
inline constexpr FetchPolicy kChatFetch{false, true, false, true};

// The proxy address as the HTTP layer takes it: host (a name, an IPv4 address or an IPv6
// address in brackets) and port, 80 when none is written, as an HTTP proxy address means.
// Anything else (a scheme, credentials, a path, blanks inside) is no proxy address and
// nothing is sent through it. Blanks around it are ignored.
std::optional<std::string> proxyEndpoint(std::string_view address);

// geturl: one GET of `url`, direct or through ProxyAddress in proxy mode, into
// ResponseText (empty, and nothing sent, when ProxyAddress is no proxy address). The change
// poll never shows the busy pointer. The answer says whether it came whole (Answer).
//
// With an application object the transfer runs on a worker thread while the caller waits
// in waitWhile, so the windows keep painting and the exits keep working. Requests stay one
// at a time: a fetch asked for while one is in flight is not sent, and its caller finds an
// empty answer, as after a failed request. Timers that send skip their ticks meanwhile
// and clicks and keys outside menus are ignored (request_gate.h), so in practice only a
// menu command can meet that refusal.
class Fetcher {
  public:
    using BusyHook = std::function<void(bool busy)>;
    using ClockHook = std::function<std::string()>;  // "hh:mm:ss" for the log
    // After every request that was sent, whoever sent it: whether its answer came whole.
    using TransferHook = std::function<void(bool whole)>;

    explicit Fetcher(HttpClient& http);

    void setBusyHook(BusyHook hook) { busy_ = std::move(hook); }
    void setClock(ClockHook clock) { clock_ = std::move(clock); }
    // The one place that hears of every transfer: the status line follows the last one.
    void setTransferHook(TransferHook hook) { transferred_ = std::move(hook); }

    // True from the start of a request until its answer is in ResponseText.
    bool inFlight() const { return inFlight_; }
    // Requests that were not sent because another was in flight.
    int refused() const { return refused_; }
    // The program ends: the request in flight ends at once and no other is sent.
    void endAll();
    bool ended() const { return ended_; }

    // Fetches RequestUrl.
    void geturl(ClientState& state, const FetchPolicy& policy = kMainWindowFetch);
    // Fetches a prepared URL that another window handed over; RequestUrl is not used.
    void fetchUrl(ClientState& state, const std::string& url, const FetchPolicy& policy);

    // Waits as for a request until `done` is true, for work of another thread that the
    // caller needs (the reachability probe): events run, clicks outside menus are ignored,
    // sending timers hold, and the exits end the wait. False when the program ended
    // meanwhile, or when a request is in flight (nothing is waited for then).
    bool waitAside(const std::function<bool()>& done);

  private:
    std::string transfer(ClientState& state, const std::string& url, const std::string& proxy,
                         bool& whole);

    HttpClient& http_;
    BusyHook busy_;
    ClockHook clock_;
    TransferHook transferred_;
    bool inFlight_ = false;
    bool ended_ = false;
    int refused_ = 0;
    FetchWorker worker_;  // last: it ends before what its jobs use
};

// There is no local web cache on this platform, so nothing of the service's answers can
// linger in one: the purge that ran before each change poll has nothing to remove.
inline void GetCacheURLList() {}

// The local time of day as "hh:mm:ss".
std::string currentTimeOfDay();

}  // namespace qova
