#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace qova {

struct ClientState;
class Network;
class SystemProxy;

namespace connection {

// What the connection test reads from its answer.
struct TestAnswer {
    int connectState = 0;      // 0 no answer, 1 the service answered, 2 membership confirmed
    bool offerUpdate = false;  // a confirmed member and "VERSIE=" names another version
};

// "cnt=" means the service answered; the two characters five after the marker's start,
// read as a number, confirm the membership when not 0. "VERSIE=" runs to the end.
TestAnswer readTestAnswer(std::string_view answer, std::string_view clientVersion);

// Sets ConnectState, MemberUnconfirmed and the two status lines from an answer, using
// texts 101, 102, 103, 105 and 106.
TestAnswer applyTestAnswer(ClientState& s, std::string_view answer);

// What the reachability probe found of the home host.
enum class Reach { Dotted, Resolved, Unresolved };

// The host the probe asks about: HomeHost without the blanks around it.
std::string probedHost(const ClientState& s);

// The probe's slow part, safe on any thread: resolves `host` unless it is a dotted address,
// and sends one echo to the address; none is sent to the all-ones address of a name that
// did not resolve.
Reach probeHost(Network& network, const std::string& host);

// OnlineFlag from what the probe found; a dotted address leaves it alone.
void applyProbe(ClientState& s, Reach reach);

// The whole reachability probe on the calling thread.
void pingst(ClientState& s, Network& network);

// The probe on a worker thread. A name server that does not answer holds the resolver for
// many seconds and cannot be interrupted, so the caller waits for `finished` while its
// events run.
class BackgroundProbe {
  public:
    BackgroundProbe() = default;
    BackgroundProbe(const BackgroundProbe&) = delete;
    BackgroundProbe& operator=(const BackgroundProbe&) = delete;
    // Waits for a probe still running: its worker uses the network.
    ~BackgroundProbe();

    // Starts the probe of `host`; `finished` is called on the worker once the result is
    // there. Nothing happens while a probe is running.
    void start(Network& network, std::string host, std::function<void()> finished);
    // Started and its result not yet taken.
    bool running() const { return shared_ != nullptr; }
    bool finished() const;
    // The result once finished; the probe is then over.
    std::optional<Reach> take();
    // The program ends: the probe is left to end on its own, nobody waits for it.
    void abandon();

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

// The system proxy's host and port as the proposal: SystemProxyHost and ProxyAddress, or "proxy
// not found" without touching ProxyAddress.
void getproxy(ClientState& s, SystemProxy& proxy);

inline constexpr const char* kProxyNotFound = "proxy not found";

// "http://" host "/update/avrupd.exe".
std::string updateAddress(std::string_view host);

}  // namespace connection
}  // namespace qova
