#pragma once

#include <optional>
#include <string>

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

// "http://user:pw@proxy.example:3128/" -> "proxy.example:3128"; "proxy" -> "proxy". The
// port is kept: a proxy proposed without it would be asked on port 80.
std::string proxyHostAndPort(const std::string& setting);

}  // namespace qova
