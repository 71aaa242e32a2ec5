#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace qova::test {

// A peer on a free port of 127.0.0.1 that misbehaves on purpose: it accepts and never
// answers, trickles an endless answer, streams an endless answer fast, or sends a fixed
// answer, or hangs up. It counts the connections it accepted.
class StallingServer {
  public:
    enum class Mode {
        Silent,   // reads the request, sends nothing
        Trickle,  // headers, then one byte every `pause`, forever
        Stream,   // headers, then 4 KB every `pause`, forever
        Answer,   // `body` with its Content-Length, then closes
        HangUp,   // reads the request and closes without a word
        // Header blocks that never end, 4 KB every `pause`:
        EndlessStatusLine,   // one status line
        EndlessHeaderLine,   // a status line, then one header line
        EndlessHeaderLines,  // a status line, then short header lines
        EndlessInterim,      // "100 Continue" answers, one after another
    };

    explicit StallingServer(Mode mode,
                            std::chrono::milliseconds pause = std::chrono::milliseconds(50),
                            std::string body = {});
    ~StallingServer();
    StallingServer(const StallingServer&) = delete;
    StallingServer& operator=(const StallingServer&) = delete;

    int port() const { return port_; }
    std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string url() const { return "http://" + hostPort() + "/qova_ctra.php?CD=01"; }
    int connections() const { return connections_; }
    // The bytes of the endless answer's body: byte i is 'a' + i % 26.
    static char bodyByte(std::size_t i) { return static_cast<char>('a' + i % 26); }

  private:
    void serve(int connection);

    Mode mode_;
    std::chrono::milliseconds pause_;
    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread acceptor_;
    std::vector<std::thread> peers_;
};

}  // namespace qova::test
