// The transport against peers that store a request and then break the connection, directly
// and through a real proxy: a request is sent once and never again, whatever the
// connection did, and a broken answer is never whole. And against peers whose header
// block never ends: the bounds end the request, not a limit.

#include <gtest/gtest.h>

#include "platform/http_client.h"
#include "platform/http_response.h"
#include "tests/support/local_http_server.h"
#include "tests/support/real_proxy.h"
#include "tests/support/stalling_server.h"

namespace qova {
namespace {

using namespace std::chrono_literals;
using Cut = test::LocalHttpServer::Cut;

const std::string kAnswer = "QXS<br>[1][2][3][4][5][6]QXA<br>1<br>";

struct CutCase {
    const char* name;
    Cut cut;
    std::string directBody;  // what a direct request reads
};

const CutCase kCuts[] = {
    {"whole", Cut::None, kAnswer},
    {"half, then close", Cut::Half, kAnswer.substr(0, kAnswer.size() / 2)},
    {"store, then close", Cut::StoreThenClose, ""},
    {"store, then reset", Cut::StoreThenReset, ""},
    {"half, then reset", Cut::HalfThenReset, kAnswer.substr(0, kAnswer.size() / 2)},
};

// Every request of the protocol is a GET and many of them store: one each, always.
void eachCutStoresOnce(const std::string& proxy) {
    test::LocalHttpServer service;
    service.setBody(kAnswer);
    SocketHttpClient http;
    const std::string host = service.hostPort();
    for (const CutCase& c : kCuts) {
        SCOPED_TRACE(c.name);
        service.clearReceived();
        service.cutAnswers(c.cut);
        bool whole = false;
        const std::string body = http.get(
            "http://" + host + "/qova_chka.php?CD=05&ID_AV=12&VNR=3&TXT=once", proxy, &whole);
        const auto stored = service.received();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].params.at("TXT"), "once");
        if (c.cut == Cut::None) {
            EXPECT_TRUE(whole);
            EXPECT_EQ(body, kAnswer);
        } else if (proxy.empty()) {
            EXPECT_FALSE(whole);
            EXPECT_EQ(body, c.directBody);
        } else {
            // The proxy may tell of the broken connection in a page of its own, which comes
            // whole; the service's answer never does.
            EXPECT_FALSE(whole && body == kAnswer);
            EXPECT_EQ(body.find("QXA<br>"), std::string::npos) << body;
        }
    }
}

TEST(Transport, ADirectRequestIsSentOnceWhateverTheConnectionDoes) {
    eachCutStoresOnce("");
}

TEST(Transport, AProxiedRequestIsSentOnceWhateverTheConnectionDoes) {
    test::RealProxy proxy;
    if (!proxy.available()) GTEST_SKIP() << proxy.skipReason();
    eachCutStoresOnce(proxy.hostPort());
}

TEST(Transport, TheProxyGetsTheAbsoluteFormAndTheSameHeaders) {
    test::RealProxy proxy;
    if (!proxy.available()) GTEST_SKIP() << proxy.skipReason();
    test::LocalHttpServer service;
    service.setBody("cnt=12");
    SocketHttpClient http;
    bool whole = false;
    EXPECT_EQ(http.get("http://" + service.hostPort() + "/qova_ctra.php?CD=01&AV=1",
                       proxy.hostPort(), &whole),
              "cnt=12");
    EXPECT_TRUE(whole);
    const auto got = service.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/qova_ctra.php");
    EXPECT_EQ(got[0].userAgent, "Wininet Test");
    EXPECT_EQ(got[0].cacheControl, "no-cache");
    EXPECT_EQ(got[0].acceptEncoding, "identity");
}

TEST(Transport, AHostNameIsLookedUp) {
    test::LocalHttpServer service;
    service.setBody("cnt=12");
    SocketHttpClient http;
    bool whole = false;
    EXPECT_EQ(http.get("http://localhost:" + std::to_string(service.port()) + "/x", "", &whole),
              "cnt=12");
    EXPECT_TRUE(whole);
    EXPECT_EQ(http.get("http://www.qova.invalid/x", "", &whole), "");
    EXPECT_FALSE(whole);
}

TEST(Transport, AHeaderBlockThatNeverEndsEndsAtItsBound) {
    HttpLimits generous;
    generous.overall = 600s;
    generous.minimumRate = 1;
    generous.slowTime = 600s;
    struct Case {
        const char* name;
        test::StallingServer::Mode mode;
    } const cases[] = {
        {"an endless status line", test::StallingServer::Mode::EndlessStatusLine},
        {"an endless header line", test::StallingServer::Mode::EndlessHeaderLine},
        {"endless header lines", test::StallingServer::Mode::EndlessHeaderLines},
        {"endless interim answers", test::StallingServer::Mode::EndlessInterim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StallingServer peer(c.mode, 1ms);
        SocketHttpClient http;
        http.setLimits(generous);
        bool whole = true;
        EXPECT_EQ(http.get(peer.url(), "", &whole), "");
        EXPECT_FALSE(whole);
        EXPECT_EQ(peer.connections(), 1);
    }
}

}  // namespace
}  // namespace qova
