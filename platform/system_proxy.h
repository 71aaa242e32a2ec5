#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace qova {

// The user's system proxy setting, reduced to its host and port.
class SystemProxy {
  public:
    virtual ~SystemProxy() = default;
    // The host of the setting with its port when it has one (without scheme, credentials
    // or path), or nullopt when there is none.
    virtual std::optional<std::string> host() = 0;
};

// From the `http_proxy` or `HTTP_PROXY` environment variable.
class EnvironmentProxy final : public SystemProxy {
  public:
    std::optional<std::string> host() override;
};

// The desktop's proxy for the service's address, as Qt's system proxy gives it (Debian's Qt
// asks libproxy: the environment, GNOME's and KDE's settings, a PAC file). An HTTP proxy
// only, since that is what the client speaks; where the desktop gives none, the
// environment as above.
class DesktopProxy final : public SystemProxy {
  public:
    // `serviceUrl`: the address whose proxy is asked for, read when host() runs.
    explicit DesktopProxy(std::function<std::string()> serviceUrl)
        : serviceUrl_(std::move(serviceUrl)) {}
    std::optional<std::string> host() override;

  private:
    std::function<std::string()> serviceUrl_;
};

// "http://user:pw@proxy.example:3128/" -> "proxy.example:3128"; "proxy" -> "proxy". The
// port is kept: a proxy proposed without it would be asked on port 80.
std::string proxyHostAndPort(const std::string& setting);

}  // namespace qova
