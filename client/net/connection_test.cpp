/*
 * Finds out whether the home host can be reached and what the service says about the member, and
 * records both in the client state. The probe is split into choosing the host, the slow network
 * part and applying the result. pingst runs all three in a row, whereas BackgroundProbe runs just
 * the network part on a worker and leaves it to its caller to take the result and apply it.
 */
#include "client/net/connection_test.h"

#include <atomic>
#include <cctype>

#include "client/net/client_state.h"
#include "platform/network.h"
#include "platform/system_proxy.h"
#include "shared/numbers.h"

namespace qova::connection {

TestAnswer readTestAnswer(std::string_view answer, std::string_view clientVersion) {
    TestAnswer t;
    if (const std::size_t at = answer.find("cnt="); at != std::string_view::npos) {
        t.connectState = 1;
        // Skips the marker and one more character: in "cnt=x12" the digits are "12", which gives
        // state 2, while "cnt=x00" stays at 1.
        const std::string_view digits = at + 5 < answer.size() ? answer.substr(at + 5, 2) : "";
        // Only digits count: "-1", ".5" or " 5" would read as a number but are none.
        const bool digit = !digits.empty() && std::isdigit(static_cast<unsigned char>(digits[0]));
        if (digit && readNumber(digits) != 0) t.connectState = 2;
    }
    if (const std::size_t at = answer.find("VERSIE="); at != std::string_view::npos) {
        // Relies on the state found above, and compares everything up to the end of the answer, so
        // the version has to come last.
        t.offerUpdate = t.connectState == 2 && answer.substr(at + 7) != clientVersion;
    }
    return t;
}

TestAnswer applyTestAnswer(ClientState& s, std::string_view answer) {
    // Starting from the unanswered state makes an answer without "cnt=" clear an earlier
    // confirmation.
    s.connection.ConnectState = 0;
    s.status.ConnectionStatusText = s.language.TextTable[105];
    s.status.MembershipStatusText = s.language.TextTable[106];
    s.status.MemberUnconfirmed = true;
    const TestAnswer t = readTestAnswer(answer, s.settings.ClientVersion);
    if (t.connectState >= 1) {
        s.status.ConnectionStatusText = s.language.TextTable[102] + s.language.TextTable[101];
        s.connection.ConnectState = 1;
    }
    if (t.connectState == 2) {
        s.status.MembershipStatusText = s.language.TextTable[103];
        s.connection.ConnectState = 2;
        s.status.MemberUnconfirmed = false;
    }
    return t;
}

std::string probedHost(const ClientState& s) {
    std::string host = s.settings.HomeHost;
    // With nothing but blanks the search returns npos and the whole string is erased; the next
    // line then computes npos + 1 = 0 and erases nothing.
    host.erase(0, host.find_first_not_of(' '));
    host.erase(host.find_last_not_of(' ') + 1);
    return host;
}

Reach probeHost(Network& network, const std::string& host) {
    if (isDottedIPv4(host)) {
        // The echo's outcome is not used; the address form alone decides the result.
        network.ping(host);
        return Reach::Dotted;
    }
    const auto address = network.resolve(host);
    if (!address) return Reach::Unresolved;
    network.ping(*address);
    return Reach::Resolved;
}

void applyProbe(ClientState& s, Reach reach) {
    if (reach != Reach::Dotted) s.connection.OnlineFlag = reach == Reach::Resolved;
}

void pingst(ClientState& s, Network& network) {
    applyProbe(s, probeHost(network, probedHost(s)));
}

struct BackgroundProbe::Shared {
    std::atomic<bool> done{false};
    Reach reach = Reach::Unresolved;  // written by the worker before `done`
};

BackgroundProbe::~BackgroundProbe() {
    if (worker_.joinable()) worker_.join();
}

void BackgroundProbe::start(Network& network, std::string host, std::function<void()> finished) {
    // Also returns for a finished probe whose result has not been taken.
    if (shared_) return;
    if (worker_.joinable()) worker_.join();
    shared_ = std::make_shared<Shared>();
    // The worker holds its own share of the result, so it can still write after abandon. The
    // network is captured by reference and must outlive the worker.
    worker_ = std::thread(
        [shared = shared_, &network, host = std::move(host), finished = std::move(finished)] {
            shared->reach = probeHost(network, host);
            // Set after reach: whoever sees done through the atomic also sees the complete result.
            shared->done = true;
            if (finished) finished();
        });
}

bool BackgroundProbe::finished() const {
    return shared_ && shared_->done;
}

// Must not be called from the `finished` callback, which runs on the worker: the thread would join
// itself.
std::optional<Reach> BackgroundProbe::take() {
    if (!finished()) return std::nullopt;
    const Reach reach = shared_->reach;
    shared_.reset();
    if (worker_.joinable()) worker_.join();  // it only has `finished` left to call
    return reach;
}

void BackgroundProbe::abandon() {
    shared_.reset();
    // Detaching keeps the destructor from waiting, as the thread is then no longer joinable.
    if (worker_.joinable()) worker_.detach();
}

void getproxy(ClientState& s, SystemProxy& proxy) {
    const auto host = proxy.host();
    if (!host) {
        s.connection.SystemProxyHost = kProxyNotFound;
        return;
    }
    // Replaces whatever proxy address was set before.
    s.connection.SystemProxyHost = s.connection.ProxyAddress = *host;
}

std::string updateAddress(std::string_view host) {
    return "http://" + std::string(host) + "/update/avrupd.exe";
}

}  // namespace qova::connection
