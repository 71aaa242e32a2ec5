#pragma once

#include <optional>
#include <string>
#include <utility>

#include "client/core/scheduler.h"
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
    // What the scheduler's decisions read of the connection.
    scheduler::Link link() const { return {OnlineFlag, ConnectState}; }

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

namespace settings {

// loaddat without its widget steps: the record's lists and what derives from them
// (applyRecordLists), and UseProxy from the proxy choice of list B item 19.
LoadResult applyRecord(ClientState& s);

}  // namespace settings
}  // namespace qova
