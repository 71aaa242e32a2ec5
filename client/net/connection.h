#pragma once

#include <optional>
#include <string>
#include <utility>

#include "client/core/settings_record.h"

namespace qova {

struct ClientState;

// The connection: whether the home host was reached, which proxy the requests go through,
// the proxy the system offers, and what the service said to the connection test. The proxy
// a request takes is answered here only (proxyNow); the record's list B keeps the choice
// (items 19 and 20) and the connection panel changes it.
struct Connection {
    bool OnlineFlag = false;  // once the home host resolved, or always in proxy mode
    bool UseProxy = false;    // requests go through ProxyAddress, else direct
    std::string ProxyAddress;
    std::string SystemProxyHost;  // the system's proxy as the proposal, or "proxy not found"
    int ConnectState = 0;         // 0 no answer to the connection test, 2 member confirmed

    // The host and port the next request goes through: empty for a direct one, none (and
    // nothing is sent) when ProxyAddress is no proxy address.
    std::optional<std::string> proxyNow() const;
    bool confirmed() const { return ConnectState == 2; }

    // The member's choice in the connection panel. A proxy is not known to work until the
    // connection test has gone through it.
    void chooseProxy(bool proxy) {
        UseProxy = proxy;
        if (proxy) OnlineFlag = false;
    }
    // The proxy address is being typed: not known to work until the test went through it.
    void proxyEdited() { OnlineFlag = false; }
    void setProxyAddress(std::string address) { ProxyAddress = std::move(address); }
    // In proxy mode no host name is resolved, so the client counts as online; in direct mode
    // the probe decides.
    void onlineThroughProxy() {
        if (UseProxy) OnlineFlag = true;
    }
};

// The timers' decisions that read the connection (see client/core/scheduler.h for the rest).
namespace scheduler {

// Timer3: the connection test is tried again while the home host did not resolve, and in
// either mode while the service has not answered it, unless the member switched polling
// off (Disconnect), which only Test connection undoes.
bool retryConnection(const ClientState& s);

// What step 501 does besides its fixed actions.
struct Step501 {
    bool enableHelpsAndExtra = false;
    bool enableSqova = false;
    bool removeOldAndFetchAccount = false;
    bool changePoll = false;
};
Step501 planStep501(const ClientState& s);

// What step 500 asks for. The list and fetch decisions are taken again after the
// identification check, which may deliver an identification in the same step.
struct Step500 {
    bool checkAndCatalogue = false;
    bool showQuestionList = false;
    bool fetchQuestions = false;
};
Step500 planStep500(const ClientState& s);

// Step 500 shows text 36 ("No questions found") only when the connection test succeeded
// and the fetch found none: after a failed test, or an answer that did not come whole, the
// status keeps saying why (texts 105 and 106).
bool reportNoQuestions(const ClientState& s);

// To Tray step 1: the question list is shown so that it is there when the window returns.
bool showQuestionListInTray(const ClientState& s);

}  // namespace scheduler

namespace settings {

// loaddat without its widget steps: the record's lists and what derives from them
// (applyRecordLists), and UseProxy from the proxy choice of list B item 19.
LoadResult applyRecord(ClientState& s);

}  // namespace settings
}  // namespace qova
