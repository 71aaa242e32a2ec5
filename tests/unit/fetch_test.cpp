// geturl and the HTTP client over real HTTP on 127.0.0.1: headers, whole and cut answers, refused
// connections, each caller's offline rule, proxy mode.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "client/net/activity_log.h"
#include "client/net/client_state.h"
#include "client/net/fetch.h"
#include "client/net/requests.h"
#include "platform/http_client.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

// The tests run a small HTTP server on this machine, point a Fetcher at it, and compare what the
// server received with what the fetch left in the client state. The order matters: prepare builds
// the request URL from the host in the settings, geturl sends that URL and stores the answer, so a
// test that changes the host has to prepare again. An answer keeps the bytes that arrived apart
// from the text it is willing to give out, and says whether it is whole. The tests without the
// fixture call the HTTP client, the proxy address check and the log functions directly.
struct FetchTest : ::testing::Test {
    test::TempProgramFolder folder;
    test::LocalHttpServer server;
    SocketHttpClient http;
    // Built from http, so http has to stay declared above it.
    Fetcher fetcher{http};
    ClientState s;

    void SetUp() override {
        fetcher.setClock([] { return std::string("12:34:56"); });
        s.settings.ServerHost = server.hostPort();
        // With this flag down, the main window's and the chat's policies send nothing, so tests
        // that expect a request need it up.
        s.connection.OnlineFlag = true;
        prepare(s, requests::connectionTest());
    }
};

TEST_F(FetchTest, SendsAGetWithTheOldUserAgentAndNoCache) {
    server.setBody("cnt=12");
    fetcher.geturl(s);
    EXPECT_EQ(s.request.ResponseText.text(), "cnt=12");
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    // Without a proxy the request line carries only the path and query. Compare the proxy test,
    // where the whole URL is sent.
    EXPECT_EQ(got[0].target, "/qova_ctra.php?CD=01&AV=1");
    EXPECT_EQ(got[0].userAgent, "Wininet Test");
    EXPECT_EQ(got[0].cacheControl, "no-cache");
}

// The sizes go from none through one byte either side of 1024 to more than 64 KiB. An empty body
// still counts as whole, which sets it apart from a failed fetch.
TEST_F(FetchTest, ReadsTheWholeBodyOfAnySize) {
    for (std::size_t size : {0u, 1u, 1023u, 1024u, 1025u, 70000u}) {
        std::string body(size, 'a');
        // The running alphabet exposes lost or swapped blocks. Dropping 1024 bytes, for example,
        // shifts the letters by 10, as 1024 is 39 times 26 plus 10; a body of equal letters would
        // only show a wrong length.
        for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
        server.setBody(body);
        fetcher.geturl(s);
        EXPECT_EQ(s.request.ResponseText.text(), body) << size;
        EXPECT_TRUE(s.request.ResponseText.whole()) << size;
    }
}

TEST_F(FetchTest, AnAnswerCutHalfwayIsNotComplete) {
    server.setBody("QXS<br>[1][2][3][4][5][6]QXA<br>1<br>");
    fetcher.geturl(s);
    // The first fetch leaves a whole answer behind, so the second has to clear that mark itself
    // and cannot pass because of a starting value.
    ASSERT_TRUE(s.request.ResponseText.whole());
    server.cutAnswers(true);
    fetcher.geturl(s);
    // The body is 37 characters long and the cut answer brings the first 18, which is why it ends
    // inside the fourth bracket.
    EXPECT_EQ(s.request.ResponseText.received(), "QXS<br>[1][2][3][4");
    // Part of an answer reads as none.
    EXPECT_EQ(s.request.ResponseText.text(), "");
    EXPECT_FALSE(s.request.ResponseText.whole());
}

// The older answer has to go when the connection fails, or a caller would take it for the reply to
// this request. The URL was built for the test server in SetUp, so it is prepared again after the
// host changes.
TEST_F(FetchTest, ARefusedConnectionGivesAnEmptyAnswer) {
    s.request.ResponseText = Answer("old", true);
    s.settings.ServerHost = "127.0.0.1:1";
    prepare(s, requests::connectionTest());
    fetcher.geturl(s);
    EXPECT_EQ(s.request.ResponseText.text(), "");
}

// While offline, the main window keeps the previous answer, the response monitor sends regardless,
// and the chat empties the answer. The kept text can still be read through received(), but it is
// not marked whole.
TEST_F(FetchTest, OfflineBehaviourOfEachCaller) {
    struct Case {
        const char* caller;
        FetchPolicy policy;
        bool sends;
        const char* answer;
    } cases[] = {
        {"main window", kMainWindowFetch, false, "previous"},
        {"response monitor", kMonitorFetch, true, "fresh"},
        {"chat", kChatFetch, false, ""},
    };
    server.setBody("fresh");
    for (const auto& c : cases) {
        // The server is shared by all cases, so requests of an earlier one must not be counted
        // here.
        server.clearReceived();
        s.connection.OnlineFlag = false;
        s.request.ResponseText = Answer("previous", true);
        fetcher.geturl(s, c.policy);
        EXPECT_EQ(server.received().size(), c.sends ? 1u : 0u) << c.caller;
        EXPECT_EQ(s.request.ResponseText.received(), c.answer) << c.caller;
        // An answer kept from before, or none, is no answer to this request.
        EXPECT_EQ(s.request.ResponseText.whole(), c.sends) << c.caller;
    }
}

// Names under .invalid never resolve, so the answer can only have come through the proxy. The
// proxy gets the full URL because it has to learn from the request which host is meant.
TEST_F(FetchTest, ProxyModeSendsTheAbsoluteFormToTheProxy) {
    server.setBody("via proxy");
    s.settings.ServerHost = "www.qova.invalid";
    prepare(s, requests::changePoll("12"));
    s.connection.UseProxy = true;
    s.connection.ProxyAddress = server.hostPort();
    fetcher.geturl(s);
    EXPECT_EQ(s.request.ResponseText.text(), "via proxy");
    const auto got = server.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].target, "http://www.qova.invalid/qova_chka.php?CD=03&ID_AV=12");
}

TEST_F(FetchTest, TheUrlGoesOutAsBuilt) {
    // Every byte of a text, as the request builders encode it, and a blank typed into a
    // URL by hand.
    std::string every;
    // The counter is an int because an unsigned char would wrap at 255 and never end the loop.
    // Zero is left out.
    for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
    prepare(s, requests::followUp("12", "3", every));
    // Cuts off the scheme and host, leaving the path and query in the form in which the server
    // reports a target.
    const std::string built =
        s.request.RequestUrl.substr(("http://" + s.settings.ServerHost).size());
    fetcher.geturl(s);
    fetcher.fetchUrl(s, "http://" + s.settings.ServerHost + "/qova_ctra.php?CD=01&AV=a b",
                     kChatFetch);
    const auto got = server.received();
    ASSERT_EQ(got.size(), 2u);
    // The target must match byte for byte: encoding the URL a second time would turn each percent
    // sign into %25. The decoded parameter then shows that the builder's own encoding loses
    // nothing.
    EXPECT_EQ(got[0].target, built);
    EXPECT_EQ(got[0].params.at("TXT"), every);
    // A raw blank would end the target in the HTTP request line, so it goes out as %20 while the
    // rest is left as typed.
    EXPECT_EQ(got[1].target, "/qova_ctra.php?CD=01&AV=a%20b");
}

// The compressed body is built with an explicit length because its fourth byte is zero; without
// the length the string would stop after three bytes.
TEST_F(FetchTest, TheAnswerIsKeptAsSentAndNoCookieGoesBack) {
    // A compressed answer the client did not ask for is not inflated: its size would be
    // no longer bounded by the bytes that arrived.
    const std::string gzipped(
        "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x0b\x8c\x08\xb6\x49\x2a\xb2\x8b\x36"
        "\x8c\x8d\x36\x8a\x0d\x1c\xe5\x8c\x54\x0e\x00\x4a\x5f\x76\xde\x08\x02\x00\x00",
        38);
    server.setBody(gzipped);
    server.setAnswerHeader("Content-Encoding", "gzip");
    fetcher.geturl(s);
    EXPECT_EQ(s.request.ResponseText.text(), gzipped);
    EXPECT_TRUE(s.request.ResponseText.whole());

    // A cookie is neither sent back after a redirect nor on the next request.
    server.setBody("cnt=12");
    server.setAnswerHeader("Set-Cookie", "session=1; Path=/");
    server.setRedirect("/qova_ctra.php", "/qova_chka.php");
    fetcher.geturl(s);
    fetcher.geturl(s);
    EXPECT_EQ(s.request.ResponseText.text(), "cnt=12");
    const auto got = server.received();
    // One request for the compressed answer, then two fetches that each make two requests because
    // of the redirect: 1 + 2 * 2 = 5.
    ASSERT_EQ(got.size(), 5u);
    for (const auto& r : got) {
        // Asking for identity tells the server that the client wants the body without compression.
        EXPECT_EQ(r.acceptEncoding, "identity") << r.target;
        EXPECT_EQ(r.cookie, "") << r.target;
    }
}

TEST_F(FetchTest, TheEnvironmentsProxyIsNotUsed) {
    // A host of no network, which only the proxy could reach.
    test::LocalHttpServer proxy;
    proxy.setBody("via proxy");
    s.settings.ServerHost = "www.qova.invalid";
    prepare(s, requests::connectionTest());
    const std::string address = "http://" + proxy.hostPort();
    // All four spellings are set, since programs differ in which of them they read.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        setenv(name, address.c_str(), 1);
    }
    fetcher.geturl(s);
    // The variables belong to the whole process, so they are removed before the checks and cannot
    // reach later tests.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        unsetenv(name);
    }
    EXPECT_EQ(s.request.ResponseText.text(), "");
    EXPECT_TRUE(proxy.received().empty());
}

// Neither the monitor nor the chat makes a log file. The main window writes an entry even when it
// is offline and no request went out.
TEST_F(FetchTest, OnlyTheMainWindowLogsAndAlsoWhenNothingWasSent) {
    s.log.LogToFile = true;
    s.connection.OnlineFlag = false;
    s.request.ResponseText = Answer("previous", true);
    fetcher.geturl(s, kMonitorFetch);
    fetcher.geturl(s, kChatFetch);
    EXPECT_FALSE(folder.exists(kLogFileName));

    // The chat fetch above emptied the answer, so it is set again for the log entry to have a text
    // to show.
    s.request.ResponseText = Answer("previous", true);
    fetcher.geturl(s, kMainWindowFetch);
    EXPECT_TRUE(s.log.LogEntryPending);
    EXPECT_EQ(folder.read(kLogFileName), s.log.LastLogEntry);
    EXPECT_NE(s.log.LastLogEntry.find("\r\n\r\nprevious\r\n"), std::string::npos);
}

// Blanks around the address are trimmed, and an IPv6 host needs its brackets so that its colons
// are not taken for the port's. A port must be a plain number from 1 to 65535, which is why 0,
// 65536 and 80x fail. A scheme, a user name, a path or a blank inside makes the whole address
// unusable instead of being cut away.
TEST(Fetch, AProxyAddressIsHostAndPortWithPort80WhenNoneIsWritten) {
    struct Case {
        const char* typed;
        const char* endpoint;  // nullptr: nothing is sent through it
    } const cases[] = {
        {"proxy.lan", "proxy.lan:80"},
        {"proxy.lan:3128", "proxy.lan:3128"},
        {" 127.0.0.1:8080 ", "127.0.0.1:8080"},
        {"[::1]", "[::1]:80"},
        {"[::1]:3128", "[::1]:3128"},
        {"proxy not found", nullptr},
        {"proxy not found127.0.0.1:8080", nullptr},
        {"http://proxy.lan:3128", nullptr},
        {"user@proxy.lan", nullptr},
        {"proxy.lan:", nullptr},
        {"proxy.lan:0", nullptr},
        {"proxy.lan:65536", nullptr},
        {"proxy.lan:80x", nullptr},
        {"proxy.lan/path", nullptr},
        {"", nullptr},
        {":8080", nullptr},
    };
    for (const Case& c : cases) {
        const auto endpoint = proxyEndpoint(c.typed);
        // Kept apart because building the expected string from a null pointer would be undefined
        // behaviour.
        if (c.endpoint) {
            EXPECT_EQ(endpoint, std::optional<std::string>(c.endpoint)) << c.typed;
        } else {
            EXPECT_FALSE(endpoint.has_value()) << c.typed;
        }
    }
}

// Each typed text contains the real address of the running server, so a lenient reading that
// picked out the usable part would reach it and show up among the received requests.
TEST_F(FetchTest, NothingIsSentThroughAnAddressThatIsNotHostAndPort) {
    server.setBody("cnt=12");
    for (const std::string& typed : {"http://" + server.hostPort(), "me@" + server.hostPort(),
                                     "proxy not found" + server.hostPort()}) {
        s.connection.UseProxy = true;
        s.connection.ProxyAddress = typed;
        s.request.ResponseText = Answer("older answer", true);
        fetcher.geturl(s, kMainWindowFetch);
        EXPECT_TRUE(server.received().empty()) << typed;
        // The older answer is dropped too, so a refused proxy address cannot look like a
        // successful fetch.
        EXPECT_EQ(s.request.ResponseText.text(), "") << typed;
    }
}

TEST(Fetch, AnAnswerThatBreaksOffKeepsWhatWasRead) {
    // A peer that promises 100 bytes, sends 11 and hangs up.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the system pick a free one; getsockname reads the choice
    // back for the URL.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    // Listening starts before the thread and the client do, so a connection made before accept
    // runs waits in the queue and is not refused.
    listen(listener, 1);
    std::thread peer([listener] {
        const int c = accept(listener, nullptr, nullptr);
        // The request is read before the reply goes out, because closing a socket with unread data
        // can reset the connection and lose the reply. The send leaves out the literal's closing
        // zero, which would otherwise arrive as a twelfth byte.
        char buf[2048];
        (void)recv(c, buf, sizeof buf, 0);
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nQXS<br>[1][";
        (void)send(c, reply, sizeof reply - 1, 0);
        close(c);
    });
    SocketHttpClient http;
    // Starts as true so that the check at the end passes only if get itself cleared it.
    bool whole = true;
    const std::string body =
        http.get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x", "", &whole);
    peer.join();
    close(listener);
    EXPECT_EQ(body, "QXS<br>[1][");
    EXPECT_FALSE(whole);
}

// Both servers run on the same machine and differ in port, so the port counts as part of the host
// asked for. A redirect that is refused, or is one too many, gives an empty body and not the text
// of the redirect answer.
TEST(Fetch, RedirectsAreFollowedOnlyOnTheHostAskedForAndOnlyAFewTimes) {
    test::LocalHttpServer asked, other;
    asked.setBody("asked");
    other.setBody("other");
    const std::string home = "http://" + asked.hostPort();
    asked.setRedirect("/here", "/there");
    asked.setRedirect("/absolute", home + "/there");
    asked.setRedirect("/elsewhere", "http://" + other.hostPort() + "/there");
    asked.setRedirect("/elsewhere-relative", "//" + other.hostPort() + "/there");
    asked.setRedirect("/ftp", "ftp://" + asked.hostPort() + "/there");
    asked.setRedirect("/loop-a", "/loop-b");
    asked.setRedirect("/loop-b", "/loop-a");
    const long most = SocketHttpClient::kMaxRedirects;
    // From /chain0 it takes exactly the allowed number of redirects to reach a page. If the limit
    // were 3, the requests would be /chain0 to /chain3, four in all, hence the limit plus one in
    // the table. /long0 puts one more in front, so the client gives up after the same number of
    // requests.
    for (int i = 0; i < most; ++i) {
        asked.setRedirect("/chain" + std::to_string(i), "/chain" + std::to_string(i + 1));
    }
    asked.setRedirect("/long" + std::to_string(0), "/chain0");  // one more than the most

    struct Case {
        std::string path;
        std::string body;
        std::size_t askedRequests;
    } cases[] = {
        {"/here", "asked", 2},
        {"/absolute", "asked", 2},
        {"/chain0", "asked", static_cast<std::size_t>(most) + 1},
        {"/long0", "", static_cast<std::size_t>(most) + 1},
        {"/elsewhere", "", 1},
        {"/elsewhere-relative", "", 1},
        {"/ftp", "", 1},
        {"/loop-a", "", static_cast<std::size_t>(most) + 1},
    };
    SocketHttpClient http;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        asked.clearReceived();
        EXPECT_EQ(http.get(home + c.path, ""), c.body);
        EXPECT_EQ(asked.received().size(), c.askedRequests);
        EXPECT_TRUE(other.received().empty());
    }
}

// The file exists and can be read, so the empty result comes from refusing the scheme and not from
// a missing file.
TEST(Fetch, OnlyWebAddressesAreFetched) {
    test::TempProgramFolder folder;
    folder.write("secret.txt", "local file");
    SocketHttpClient http;
    EXPECT_EQ(http.get("file://" + folder.path() + "/secret.txt", ""), "");
}

// The action brings its own blanks, so the time follows it directly without a separator.
TEST(ActivityLog, TheEntryLayout) {
    EXPECT_EQ(buildLogEntry(" CONTEST ", "09:05:01", "http://h/qova_ctra.php?CD=01&AV=1", "cnt=12"),
              " CONTEST 09:05:01\r\n\r\nhttp://h/qova_ctra.php?CD=01&AV=1\r\n\r\ncnt=12\r\n"
              "------------------------\r\n");
}

// There is one star for each character of the decoded code: a%26b stands for a&b and gives three.
// The name only counts as a parameter of its own, so the same word inside the TXT value is left
// alone, and an empty code gets no stars.
TEST(ActivityLog, TheLoginCodeIsMasked) {
    struct Case {
        const char* url;
        const char* masked;
    } cases[] = {
        {"http://h/qova_ctra.php?CD=13&LOGINA=secret",
         "http://h/qova_ctra.php?CD=13&LOGINA=******"},
        {"http://h/x?CD=13&LOGINA=a%26b&Z=1", "http://h/x?CD=13&LOGINA=***&Z=1"},
        {"http://h/x?CD=13&LOGINA=", "http://h/x?CD=13&LOGINA="},
        {"http://h/x?CD=02&ID_AV=5", "http://h/x?CD=02&ID_AV=5"},
        {"http://h/x?CD=05&TXT=LOGINA=x", "http://h/x?CD=05&TXT=LOGINA=x"},
    };
    for (const auto& c : cases) EXPECT_EQ(maskLoginCode(c.url), c.masked) << c.url;
}

// The code is found by its place, as the fifteenth field after the QLEV= line, and not by its
// label: code99 has no label and is masked whole, while LGN= or LGN: stays readable. It is masked
// even if the answer breaks off before the closing tag. Answers with too few fields, or of another
// kind, are left as they are.
TEST(ActivityLog, TheLoginCodeInAnAccountAnswerIsMasked) {
    std::string values;
    for (int i = 0; i < 14; ++i) values += "v" + std::to_string(i) + "<br>";
    struct Case {
        std::string answer;
        std::string logged;
    } const cases[] = {
        {"QLEV=<br>" + values + "LGN=abc12345<br>", "QLEV=<br>" + values + "LGN=********<br>"},
        {"QLEV=<br>" + values + "LGN:abc<br>tail", "QLEV=<br>" + values + "LGN:***<br>tail"},
        {"QLEV=<br>" + values + "code99<br>", "QLEV=<br>" + values + "******<br>"},
        {"QLEV=<br>" + values + "LGN=cut", "QLEV=<br>" + values + "LGN=***"},
        {"QLEV=<br>v0<br>v1<br>", "QLEV=<br>v0<br>v1<br>"},
        {"cnt=12 LGN", "cnt=12 LGN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maskAnswerLoginCode(c.answer), c.logged) << c.answer;
        // The entry builder masks the answer itself, so a caller passes the raw text.
        EXPECT_EQ(buildLogEntry("", "", "u", c.answer),
                  "\r\n\r\nu\r\n\r\n" + c.logged + "\r\n------------------------\r\n");
    }
}

// The mode is checked for a new file and again for one that already exists with wider rights,
// since a mode given at creation has no effect on an existing file.
TEST(ActivityLog, TheLogIsForItsOwnerOnly) {
    test::TempProgramFolder folder;
    ClientState s;
    loghandle(s, "u1", "10:00:00");
    struct stat st {};
    ASSERT_EQ(stat(kLogFileName, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(chmod(kLogFileName, 0644), 0);  // a log kept from an older version
    loghandle(s, "u2", "10:00:00");
    ASSERT_EQ(stat(kLogFileName, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ActivityLog, EntriesAreAppended) {
    test::TempProgramFolder folder;
    ClientState s;
    s.request.CurrentAction = " GETVRAAG ";
    s.request.ResponseText = Answer("one", true);
    loghandle(s, "u1", "10:00:00");
    s.request.ResponseText = Answer("two", true);
    loghandle(s, "u2", "10:00:00");
    // The file must equal both entries joined in order, so truncating it, overwriting the first
    // entry or adding text between them would all fail here.
    EXPECT_EQ(folder.read(kLogFileName), buildLogEntry(" GETVRAAG ", "10:00:00", "u1", "one") +
                                             buildLogEntry(" GETVRAAG ", "10:00:00", "u2", "two"));
}

}  // namespace
}  // namespace qova
