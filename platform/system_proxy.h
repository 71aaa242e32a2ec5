#pragma once

#include <optional>
#include <string>

namespace qova {

// The user's system proxy setting, reduced to its host part.
class SystemProxy {
  public:
    virtual ~SystemProxy() = default;
    // The host of the setting (the text before the first ":" once a scheme is removed), or
    // nullopt when there is none.
    virtual std::optional<std::string> host() = 0;
};

// From the `http_proxy` or `HTTP_PROXY` environment variable.
class EnvironmentProxy final : public SystemProxy {
  public:
    std::optional<std::string> host() override;
};

// "http://user@proxy.example:3128/" -> "proxy.example"; "proxy:8080" -> "proxy".
std::string proxyHostPart(const std::string& setting);

}  // namespace qova
