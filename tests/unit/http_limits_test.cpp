// The limits that end a request, against peers that hang, trickle or never stop. The
// limits are short here; what is checked is that the request ends and keeps what it read.

#include <gtest/gtest.h>

#include <thread>

#include "platform/http_client.h"
#include "tests/support/stalling_server.h"

namespace qova {
namespace {

using namespace std::chrono_literals;
using test::StallingServer;

// Long enough that only the limit under test can end the request.
HttpLimits generous() {
    // Each test starts from these values and then tightens a single limit or two. The size limit
    // is 64u << 20 = 67108864 bytes; the minimum rate of 1 is judged over 600 seconds.
    HttpLimits l;
    l.connect = 60s;
    l.overall = 600s;
    l.minimumRate = 1;
    l.slowTime = 600s;
    l.largestAnswer = 64u << 20;
    return l;
}

// An empty body passes, because the loop never runs. Callers that need to know that something
// arrived must check for emptiness themselves.
bool isEndlessPrefix(const std::string& body) {
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != StallingServer::bodyByte(i)) return false;
    }
    return true;
}

TEST(HttpLimits, EachLimitEndsTheRequestAndKeepsWhatWasRead) {
    struct Case {
        const char* name;
        StallingServer::Mode mode;
        std::chrono::milliseconds pause;
        // The lambdas capture nothing, so they convert to a plain function pointer. Each one edits
        // the limits from generous() and leaves the fields it does not name at their long values.
        void (*limit)(HttpLimits&);
        bool readSome;
    } cases[] = {
        {"a silent peer, no data for the slow time", StallingServer::Mode::Silent, 50ms,
         [](HttpLimits& l) {
             l.minimumRate = 1;
             l.slowTime = 1s;
         },
         false},
        {"a trickle below the minimum rate", StallingServer::Mode::Trickle, 50ms,
         [](HttpLimits& l) {
             l.minimumRate = 1000;
             l.slowTime = 1s;
         },
         true},
        {"a fast endless answer, the overall limit", StallingServer::Mode::Stream, 10ms,
         [](HttpLimits& l) { l.overall = 1500ms; }, true},
        {"an endless answer, the largest answer", StallingServer::Mode::Stream, 1ms,
         [](HttpLimits& l) { l.largestAnswer = 100000; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new peer and a new client for each case, so the connection count below belongs to one
        // request.
        StallingServer peer(c.mode, c.pause);
        SocketHttpClient http;
        HttpLimits limits = generous();
        c.limit(limits);
        http.setLimits(limits);
        // Starts as true so that the check for false proves that get() wrote the flag.
        bool whole = true;
        const std::string body = http.get(peer.url(), "", &whole);
        EXPECT_FALSE(whole);
        // A request that a limit ends is not tried again: a second attempt would double the wait
        // and show up here as 2.
        EXPECT_EQ(peer.connections(), 1);
        EXPECT_EQ(!body.empty(), c.readSome) << body.size();
        // What was kept must be the start of the stream, with no byte lost, repeated or moved. The
        // empty body of the silent peer passes as well.
        EXPECT_TRUE(isEndlessPrefix(body));
        EXPECT_LE(body.size(), limits.largestAnswer);
        // Where the size is the limit under test, the cut is exact: 100000 bytes, neither a whole
        // read more nor a partial read less.
        if (limits.largestAnswer == 100000) {
            EXPECT_EQ(body.size(), 100000u);
        }
    }
}

TEST(HttpLimits, AnAnswerLargerThanTheLargestIsCutAtItsContentLengthToo) {
    std::string big(300000, 'x');
    // Each byte depends on its position, so a shifted or doubled piece would break the comparison,
    // which a run of equal letters would hide.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = StallingServer::bodyByte(i);
    StallingServer peer(StallingServer::Mode::Answer, 50ms, big);
    SocketHttpClient http;
    HttpLimits limits = generous();
    limits.largestAnswer = 65536;
    http.setLimits(limits);
    bool whole = true;
    EXPECT_EQ(http.get(peer.url(), "", &whole), big.substr(0, 65536));
    EXPECT_FALSE(whole);

    // Within the limit the whole answer arrives.
    limits.largestAnswer = big.size();
    // A limit equal to the size still lets the answer through: 300000 bytes against 300000. The
    // flag is false from the first request, so get() has to set it to true here.
    http.setLimits(limits);
    EXPECT_EQ(http.get(peer.url(), "", &whole), big);
    EXPECT_TRUE(whole);
}

TEST(HttpLimits, TheDefaultsAreNamedAndLeaveRoomForTheBiggestAnswer) {
    SocketHttpClient http;
    EXPECT_EQ(http.limits().connect, SocketHttpClient::kConnectTimeout);
    EXPECT_EQ(http.limits().overall, SocketHttpClient::kRequestTimeout);
    EXPECT_EQ(http.limits().slowTime, SocketHttpClient::kIdleTimeout);
    EXPECT_EQ(http.limits().minimumRate, SocketHttpClient::kMinimumRate);
    EXPECT_EQ(http.limits().largestAnswer, SocketHttpClient::kLargestAnswer);
    // 257 questions of 257 reactions come to about 13.4 MB.
    EXPECT_GE(SocketHttpClient::kLargestAnswer, 4u * 13400000u);
    EXPECT_GT(SocketHttpClient::kReadSize, 16 * 1024);
}

TEST(HttpLimits, AServiceThatHangsUpWithoutAWordGivesNoAnswer) {
    StallingServer peer(StallingServer::Mode::HangUp);
    SocketHttpClient http;
    http.setLimits(generous());
    bool whole = true;
    EXPECT_EQ(http.get(peer.url(), "", &whole), "");
    EXPECT_FALSE(whole);
    // The lower bound leaves the number of attempts open, unlike the exact count for requests
    // ended by a limit.
    EXPECT_GE(peer.connections(), 1);
}

TEST(HttpLimits, AbortAllEndsAHangingRequestAndRefusesLaterOnes) {
    StallingServer peer(StallingServer::Mode::Silent);
    SocketHttpClient http;
    http.setLimits(generous());
    // A text no request returns here, so the later check for an empty body proves that the
    // worker's get() came back.
    std::string body = "not yet";
    std::thread worker([&] { body = http.get(peer.url(), ""); });
    while (peer.connections() == 0) std::this_thread::sleep_for(10ms);
    // Called once the peer has counted a connection, so it meets a request under way. Called
    // earlier, it could refuse the request before it started and the hang would go untested.
    http.abortAll();
    // The worker writes to body by reference, so it must be joined before body is read. If
    // abortAll() did not work, this would wait for the 600 second limits.
    worker.join();
    EXPECT_EQ(body, "");
    EXPECT_EQ(http.get(peer.url(), ""), "");
    // Leaves time for a late connection to be counted. The count stays at 1, so the refused
    // request never reached the peer.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(peer.connections(), 1);
}

}  // namespace
}  // namespace qova
