// One new question through a peer that hands the request to qova-service, lets it store,
// and then closes, resets, or sends half the answer and resets, directly and through a real
// proxy: the service holds the question once.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "client/net/requests.h"
#include "platform/http_client.h"
#include "tests/support/real_proxy.h"
#include "tests/support/temp_folder.h"

namespace qova {
namespace {

using namespace std::chrono_literals;

// A started service and the line it announced. field() reads one value from that line, which is
// how the test learns the port and the member. Whoever starts it must also stop and collect it.
struct Service {
    pid_t pid = -1;
    std::string line;  // "QOVA-SERVICE port=... member=... login=..."
    std::string field(const std::string& name) const {
        // The leading space keeps a name from matching the tail of a longer one. In "QOVA-SERVICE
        // port=4711 member=7" the name "port" is found at 12, and its value starts at 12 + 4 + 2 =
        // 18, past the space and the equals sign.
        const std::size_t at = line.find(" " + name + "=");
        if (at == std::string::npos) return {};
        const std::size_t from = at + name.size() + 2;
        // For the last field no space follows; the length is then far too large and substr cuts it
        // at the end of the line.
        return line.substr(from, line.find(' ', from) - from);
    }
};

// Returns once the service has printed its line or ended, so a filled line means the port is known
// before the first request.
Service startService(const std::string& db) {
    int out[2];
    if (pipe(out) != 0) return {};
    Service s;
    s.pid = fork();
    if (s.pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string program = std::string(QOVA_BIN_DIR) + "/qova-service";
        execl(program.c_str(), program.c_str(), "--port", "0", "--db", db.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Needed for the loop below to end when the service stops without a newline: the pipe reports
    // its end only when no writer is left.
    close(out[1]);
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') s.line.push_back(c);
    close(out[0]);
    return s;
}

sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Address and port are stored in network byte order. Port 0 lets the system choose when the
    // address is bound.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

// Reads until the peer closes or nothing comes for a while.
std::string readAll(int fd, bool untilHeaderEnd) {
    std::string got;
    char buffer[4096];
    for (;;) {
        // A GET request is complete at the blank line. Its sender keeps the connection open for
        // the answer, so waiting for a close here would only run into the timeout.
        if (untilHeaderEnd && got.find("\r\n\r\n") != std::string::npos) return got;
        pollfd p{fd, POLLIN, 0};
        // Five seconds of silence, or a poll error, ends the reading with whatever has arrived.
        if (poll(&p, 1, 5000) <= 0) return got;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // 0 is an orderly close and a negative value an error such as a reset; both keep the bytes
        // read before.
        if (n <= 0) return got;
        got.append(buffer, static_cast<std::size_t>(n));
    }
}

// Takes one request at a time, hands it to the service, reads the service's whole answer
// (so the request is stored), and then breaks the connection to its own peer.
class CuttingPeer {
  public:
    // Close ends the connection in an orderly way without any answer, Reset breaks it off, and
    // HalfThenReset first lets part of the answer through.
    enum class Cut { Close, Reset, HalfThenReset };

    // The socket is listening before the constructor returns, so a client can connect at once. The
    // thread starts last, when everything serve() reads has been set.
    CuttingPeer(int servicePort, Cut cut) : servicePort_(servicePort), cut_(cut) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = loopback(0);
        socklen_t size = sizeof addr;
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // Bound to port 0, so the port the system picked has to be asked for.
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &size);
        port_ = ntohs(addr.sin_port);
        listen(listener_, 8);
        thread_ = std::thread([this] { serve(); });
    }
    // The thread polls the listener until it sees the flag, so the listener may be closed only
    // after the join.
    ~CuttingPeer() {
        stopping_ = true;
        thread_.join();
        close(listener_);
    }
    std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    // Lets the test see whether the client or the proxy tried the same request again.
    int connections() const { return connections_; }

  private:
    void serve() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            // The short timeout makes the loop look at `stopping_` about every 20 ms, which limits
            // how long the destructor waits.
            if (poll(&p, 1, 20) <= 0) continue;
            const int peer = accept(listener_, nullptr, nullptr);
            if (peer < 0) continue;
            ++connections_;
            const std::string request = readAll(peer, true);
            const int service = socket(AF_INET, SOCK_STREAM, 0);
            const sockaddr_in addr = loopback(servicePort_);
            std::string answer;
            if (connect(service, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
                (void)send(service, request.data(), request.size(), MSG_NOSIGNAL);
                // Reads to the end of the service's answer before the peer's connection is
                // touched, so the cut comes after the write and not before it.
                answer = readAll(service, false);
            }
            close(service);
            if (cut_ == Cut::HalfThenReset) {
                (void)send(peer, answer.data(), answer.size() / 2, MSG_NOSIGNAL);
                std::this_thread::sleep_for(20ms);  // what was sent leaves before the reset
            }
            if (cut_ != Cut::Close) {
                // Lingering switched on with a time of zero makes close() send a reset in place of
                // the normal end of a connection.
                const linger zero{1, 0};
                setsockopt(peer, SOL_SOCKET, SO_LINGER, &zero, sizeof zero);
            }
            close(peer);
        }
    }

    int servicePort_;
    Cut cut_;
    int listener_ = -1;
    int port_ = 0;
    // Set by the destructor and read in the thread; together with the connection count it is
    // shared without a lock, hence atomic.
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

int occurrences(const std::string& text, const std::string& of) {
    int n = 0;
    for (std::size_t at = text.find(of); at != std::string::npos; at = text.find(of, at + 1)) ++n;
    return n;
}

TEST(TransportProcess, ANewQuestionIsStoredOnceWhateverTheConnectionDoes) {
    test::TempProgramFolder folder;
    const Service service = startService(folder.path() + "/qova.db");
    ASSERT_GT(service.pid, 0);
    const std::string port = service.field("port"), member = service.field("member");
    ASSERT_FALSE(port.empty()) << service.line;
    const std::string serviceHost = "127.0.0.1:" + port;
    test::RealProxy proxy;

    struct Case {
        const char* name;
        CuttingPeer::Cut cut;
    } const cuts[] = {
        {"store, then close", CuttingPeer::Cut::Close},
        {"store, then reset", CuttingPeer::Cut::Reset},
        {"half, then reset", CuttingPeer::Cut::HalfThenReset},
    };
    SocketHttpClient http;
    // The direct cases come first, so they have already run when the test is skipped for want of a
    // proxy.
    for (const bool proxied : {false, true}) {
        if (proxied && !proxy.available()) {
            // GTEST_SKIP leaves the test at once, so the service is stopped and collected before
            // it.
            kill(service.pid, SIGTERM);
            waitpid(service.pid, nullptr, 0);
            GTEST_SKIP() << "direct only, not through a proxy: " << proxy.skipReason();
        }
        for (const Case& c : cuts) {
            const std::string name = std::string(c.name) + (proxied ? ", proxied" : ", direct");
            SCOPED_TRACE(name);
            // The position in `cuts` and the route make each text unique, such as "Sent once 1
            // proxied", so all cases can share one database and still be counted apart.
            const std::string question =
                "Sent once " + std::to_string(&c - cuts) + (proxied ? " proxied" : " direct");
            CuttingPeer peer(std::stoi(port), c.cut);
            bool whole = true;
            const std::string answer = http.get(
                requestUrl(peer.hostPort(),
                           requests::newQuestion(member, question, "details", "A00", "A01")),
                proxied ? proxy.hostPort() : "", &whole);
            // A second connection would mean that the request had been repeated, which could store
            // the question twice.
            EXPECT_EQ(peer.connections(), 1);
            // Something may come back, such as a partial answer or a proxy's own error page, but
            // it may not pass as a complete "OK".
            EXPECT_FALSE(whole && answer == "OK") << answer;
            // Asked directly from the service, past the peer and the proxy, so the list itself
            // arrives undisturbed.
            const std::string list =
                http.get(requestUrl(serviceHost, requests::questions(member)), "");
            // With the brackets only a whole field equal to the question counts.
            EXPECT_EQ(occurrences(list, "[" + question + "]"), 1) << list.substr(0, 300);
        }
    }
    kill(service.pid, SIGTERM);
    waitpid(service.pid, nullptr, 0);
}

}  // namespace
}  // namespace qova
