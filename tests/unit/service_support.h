#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "client/net/requests.h"
#include "platform/http_client.h"
#include "service/http_front.h"
#include "service/service.h"
#include "tests/support/temp_folder.h"

namespace qova::test {

// A fresh service with its demo data on a free loopback port, a clock the test moves, and
// the client's own request builders and HTTP client to talk to it.
class ServiceFixture : public ::testing::Test {
  protected:
    // 14-11-2023 22:13:20 UTC; the service writes local time, which the tests fix to UTC.
    static constexpr std::int64_t kStart = 1700000000;
    static constexpr std::int64_t kDemo = 1001;
    static constexpr std::int64_t kOther = 1002;
    // The administrator's token of the fronts the tests start.
    static constexpr const char* kAdminToken =
        "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }

    void SetUp() override {
        service = std::make_unique<service::Service>(folder.path() + "/service.db",
                                                     [this] { return clock.load(); });
        front = std::make_unique<service::HttpFront>(*service);
        front->setAdminToken(kAdminToken);
        port = front->bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        front->start();
    }

    void TearDown() override { front->stop(); }

    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
    std::string get(const Request& request) { return http.get(requestUrl(host(), request), ""); }
    std::string getRaw(const std::string& pathAndQuery) {
        return http.get("http://" + host() + pathAndQuery, "");
    }
    static std::string id(std::int64_t n) { return std::to_string(n); }

    TempProgramFolder folder;
    std::atomic<std::int64_t> clock{kStart};
    std::unique_ptr<service::Service> service;
    std::unique_ptr<service::HttpFront> front;
    SocketHttpClient http;
    int port = 0;
};

}  // namespace qova::test
