#pragma once

#include <optional>
#include <string>

namespace qova {

// Name resolution and the reachability echo.
class Network {
  public:
    virtual ~Network() = default;

    // The first IPv4 address of `host` in dotted form, or nullopt when it does not resolve.
    virtual std::optional<std::string> resolve(const std::string& host) = 0;

    // Sends one echo request with the payload "test" and waits at most 200 ms. The outcome
    // is not used; a refused socket is simply skipped.
    virtual void ping(const std::string& address) = 0;
};

class SystemNetwork final : public Network {
  public:
    std::optional<std::string> resolve(const std::string& host) override;
    void ping(const std::string& address) override;
};

// True for a dotted IPv4 address such as "192.0.2.7".
bool isDottedIPv4(const std::string& text);

}  // namespace qova
