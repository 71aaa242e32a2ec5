#pragma once

#include <string>

namespace qova::test {

// tinyproxy, the HTTP proxy Debian ships, on a free port of 127.0.0.1 with a configuration
// of its own in a temporary folder, running until the object goes. Without the program
// (scripts/setup installs it) `available()` is false and `skipReason()` says why.
class RealProxy {
  public:
    RealProxy();
    ~RealProxy();
    RealProxy(const RealProxy&) = delete;
    RealProxy& operator=(const RealProxy&) = delete;

    bool available() const { return pid_ > 0 && port_ > 0; }
    std::string skipReason() const { return reason_; }
    // "127.0.0.1:port", for ProxyAddress.
    std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

  private:
    std::string folder_;
    int pid_ = -1;
    int port_ = 0;
    std::string reason_;
};

}  // namespace qova::test
