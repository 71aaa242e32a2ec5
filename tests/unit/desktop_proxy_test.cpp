// The desktop's proxy proposal: what Qt's system proxy gives for the service's address (on
// Debian through libproxy), and the environment's where the desktop gives none.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QNetworkProxyFactory>

#include "platform/system_proxy.h"

namespace qova {
namespace {

// Sets the proxy variables for one case and puts the old ones back.
class ProxyEnvironment {
  public:
    explicit ProxyEnvironment(const char* value) {
        for (const char* name : kNames) {
            saved_.push_back(qgetenv(name));
            had_.push_back(qEnvironmentVariableIsSet(name));
            qunsetenv(name);
        }
        if (value) qputenv("http_proxy", value);
    }
    ~ProxyEnvironment() {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (had_[i]) {
                qputenv(kNames[i], saved_[i]);
            } else {
                qunsetenv(kNames[i]);
            }
        }
    }

  private:
    static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "all_proxy",
                                             "ALL_PROXY",  "no_proxy",   "NO_PROXY"};
    std::vector<QByteArray> saved_;
    std::vector<bool> had_;
};

TEST(DesktopProxy, ProposesTheDesktopsHttpProxyForTheServiceWithItsPort) {
    struct Case {
        const char* name;
        const char* environment;
        std::string service;
        std::optional<std::string> proposed;
    };
    const Case cases[] = {
        {"the environment's proxy", "http://user:pw@proxy.lan:3128/", "http://www.qova.example",
         "proxy.lan:3128"},
        {"none anywhere", nullptr, "http://www.qova.example", std::nullopt},
        // No address to ask about: the environment's rule still proposes.
        {"no service address yet", "proxy.lan:8080", "http://", "proxy.lan:8080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProxyEnvironment environment(c.environment);
        DesktopProxy proxy([&c] { return c.service; });
        EXPECT_EQ(proxy.host(), c.proposed);
    }
}

}  // namespace
}  // namespace qova
