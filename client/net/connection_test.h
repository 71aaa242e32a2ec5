#pragma once

#include <string>
#include <string_view>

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

// The reachability probe: resolves HomeHost (trimmed) and sets OnlineFlag from it; a
// dotted address leaves OnlineFlag alone. One echo goes to a resolved address; none is
// sent to the all-ones address of a name that did not resolve.
void pingst(ClientState& s, Network& network);

// The system proxy's host and port as the proposal: SystemProxyHost and ProxyAddress, or "proxy
// not found" without touching ProxyAddress.
void getproxy(ClientState& s, SystemProxy& proxy);

inline constexpr const char* kProxyNotFound = "proxy not found";

// "http://" host "/update/avrupd.exe".
std::string updateAddress(std::string_view host);

}  // namespace connection
}  // namespace qova
