// The fetch's transfers run off the user-interface thread, all on one thread that lives
// as long as the fetch: a thread per request would leave an allocator arena behind each.

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "platform/http_client.h"
#include "tests/support/local_http_server.h"

namespace qova {
namespace {

// The real transport, noting the thread of each request.
class ThreadNotingHttp final : public HttpClient {
  public:
    std::string get(const std::string& url, const std::string& proxy, bool* whole) override {
        {
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
            ++requests;
        }
        return real.get(url, proxy, whole);
    }
    void abortAll() override { real.abortAll(); }

    SocketHttpClient real;
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int requests = 0;
};

TEST(FetchWorker, EveryTransferRunsOnTheSameThreadBesideTheWindows) {
    test::LocalHttpServer server;
    server.setBody("cnt=12");
    ThreadNotingHttp http;
    Fetcher fetcher(http);
    ClientState s;
    s.settings.ServerHost = server.hostPort();
    s.connection.OnlineFlag = true;
    for (int i = 0; i < 5; ++i) {
        prepare(s, requests::connectionTest());
        fetcher.geturl(s);
        EXPECT_EQ(s.request.ResponseText.text(), "cnt=12");
        EXPECT_TRUE(s.request.ResponseText.whole());
    }
    EXPECT_EQ(http.requests, 5);
    ASSERT_EQ(http.threads.size(), 1u);
    EXPECT_NE(*http.threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(server.received().size(), 5u);
}

}  // namespace
}  // namespace qova
