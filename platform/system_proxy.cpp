#include "platform/system_proxy.h"

#include <cstdlib>

namespace qova {

std::string proxyHostAndPort(const std::string& setting) {
    std::string text = setting;
    if (const auto scheme = text.find("://"); scheme != std::string::npos) {
        text.erase(0, scheme + 3);
    }
    if (const auto slash = text.find('/'); slash != std::string::npos) text.erase(slash);
    if (const auto at = text.rfind('@'); at != std::string::npos) text.erase(0, at + 1);
    return text;
}

std::optional<std::string> EnvironmentProxy::host() {
    for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
        if (const char* value = std::getenv(name); value && *value) {
            std::string host = proxyHostAndPort(value);
            if (!host.empty()) return host;
        }
    }
    return std::nullopt;
}

}  // namespace qova
