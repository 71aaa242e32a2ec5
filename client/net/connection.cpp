/*
 * Derives the proxy mode from the settings record and the next request's route from that mode.
 */
#include "client/net/connection.h"

#include "client/net/client_state.h"
#include "client/net/fetch.h"

namespace qova {

std::optional<std::string> Connection::proxyNow() const {
    if (!UseProxy) return std::string();
    return proxyEndpoint(ProxyAddress);
}

namespace settings {

LoadResult applyRecord(ClientState& s) {
    const LoadResult result = applyRecordLists(s);
    // Needs the lists applied first; anything but exactly "proxy" means direct mode.
    s.connection.UseProxy = s.settings.SettingsExtras[kProxyModeItem] == "proxy";
    return result;
}

}  // namespace settings
}  // namespace qova
