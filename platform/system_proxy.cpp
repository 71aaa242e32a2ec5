/*
 * Finds the HTTP proxy to use, as host and optional port. DesktopProxy asks Qt about the service's
 * address and falls back to EnvironmentProxy, which cleans the variable's text with
 * proxyHostAndPort.
 */
#include "platform/system_proxy.h"

#include <QNetworkProxyFactory>
#include <QUrl>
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

std::optional<std::string> DesktopProxy::host() {
    const QUrl url(QString::fromStdString(serviceUrl_ ? serviceUrl_() : std::string()));
    if (url.isValid() && !url.host().isEmpty()) {
        for (const QNetworkProxy& proxy :
             QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url))) {
            const bool http = proxy.type() == QNetworkProxy::HttpProxy ||
                              proxy.type() == QNetworkProxy::HttpCachingProxy;
            // Direct and SOCKS entries are passed over, so an HTTP proxy later in the list still
            // counts.
            if (!http || proxy.hostName().isEmpty()) continue;
            std::string host = proxy.hostName().toStdString();
            if (proxy.port() > 0) host += ':' + std::to_string(proxy.port());
            return host;
        }
    }
    return EnvironmentProxy().host();
}

}  // namespace qova
