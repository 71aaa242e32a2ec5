// The test server's broken answers, as a plain socket sees them: other tests count on each
// kind reaching the handler once and ending the connection the way its name says.

#include "tests/support/local_http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace qova {
namespace {

using Cut = test::LocalHttpServer::Cut;

struct RawAnswer {
    std::string bytes;
    bool reset = false;  // the connection ended by a reset rather than a close
};

// One GET on a connection of its own, read to its end.
RawAnswer rawGet(int port, const std::string& target) {
    RawAnswer answer;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return answer;
    }
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            answer.bytes.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        answer.reset = n < 0 && errno == ECONNRESET;
        break;
    }
    close(fd);
    return answer;
}

TEST(LocalHttpServer, EachCutKindReachesTheHandlerOnceAndEndsAsNamed) {
    const std::string body = "QXS<br>[1][2][3][4][5][6]QXA<br>1<br>";
    const std::string half = body.substr(0, body.size() / 2);
    struct Case {
        const char* name;
        Cut cut;
        std::string bodyAfterHeaders;  // what arrives after the header block; none: no header
        bool headers;
        bool reset;
    } const cases[] = {
        {"whole", Cut::None, body, true, false},
        {"half, then close", Cut::Half, half, true, false},
        {"store, then close", Cut::StoreThenClose, "", false, false},
        {"store, then reset", Cut::StoreThenReset, "", false, true},
        {"half, then reset", Cut::HalfThenReset, half, true, true},
    };
    test::LocalHttpServer server;
    server.setBody(body);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearReceived();
        server.cutAnswers(c.cut);
        const RawAnswer got = rawGet(server.port(), "/qova_chka.php?CD=05&TXT=hello");
        ASSERT_EQ(server.received().size(), 1u);
        EXPECT_EQ(server.received()[0].params.at("TXT"), "hello");
        EXPECT_EQ(got.reset, c.reset);
        const std::size_t end = got.bytes.find("\r\n\r\n");
        if (!c.headers) {
            EXPECT_EQ(got.bytes, "");
            continue;
        }
        ASSERT_NE(end, std::string::npos) << got.bytes;
        EXPECT_EQ(got.bytes.substr(0, 15), "HTTP/1.1 200 OK");
        // A cut answer announces more than it sends.
        const std::size_t length = got.bytes.find("Content-Length: ");
        ASSERT_NE(length, std::string::npos) << got.bytes;
        const std::size_t announced = std::stoul(got.bytes.substr(length + 16));
        EXPECT_EQ(announced == c.bodyAfterHeaders.size(), c.cut == Cut::None) << announced;
        EXPECT_EQ(got.bytes.substr(end + 4), c.bodyAfterHeaders);
    }
}

}  // namespace
}  // namespace qova
