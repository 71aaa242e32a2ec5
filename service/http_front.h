#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qova::service {

class Service;
class Listener;

// A listening socket on `address` (port 0 picks a free one), never shared with another
// process. Returns the descriptor, or -1 with the reason in `error`.
int listenSocket(const std::string& address, int port, int backlog, std::string& error);

// Large answers (a full question list runs to megabytes) are built in fresh memory that
// the allocator would hand back to the system after each request, to be faulted in again
// by the next: keep freed memory for reuse instead, within a few arenas. For programs
// that serve; call once at start.
void keepFreedMemoryForReuse();

// How the front treats connections, as a web server would.
struct FrontLimits {
    // The request line and headers must have arrived this long after the request began,
    // so that slow senders cannot hold workers.
    std::chrono::milliseconds headerDeadline{10000};
    // Longest wait for more bytes of a body, and for a reply to be taken.
    std::chrono::milliseconds readTimeout{5000};
    std::chrono::milliseconds writeTimeout{5000};
    // An idle kept-alive connection is closed after this.
    std::chrono::milliseconds keepAlive{5000};
    int maxRequestsPerConnection = 100;
    // Connections served at once; more wait in the accept queue.
    int workers = 64;
    int backlog = 1024;
    // The protocol has no bodies and the admin forms are small.
    std::size_t bodyLimit = 64 * 1024;
};

// The HTTP side of the service on cpp-httplib: the four scripts, in origin form and in
// absolute form (as a proxy receives them), and the administrator's paths under /admin/.
// cpp-httplib parses and routes; connections are accepted and read here, with a deadline
// for the request's headers, TCP_NODELAY, a real listen queue and an exclusive port.
class HttpFront {
  public:
    explicit HttpFront(Service& service, FrontLimits limits = {});
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds to `address`; port 0 picks a free one. Returns the port, or -1 on failure with
    // the reason in error(). A port in use is a failure, never shared.
    int bind(const std::string& address, int port);
    // Serves on a socket from listenSocket(), which it then owns. Returns the port.
    int adopt(int listenFd);
    const std::string& error() const { return error_; }
    // Serves until stop(); blocks.
    void listen();
    // Serves on a thread of its own.
    void start();
    void stop();

    // The request lines' targets of the protocol requests received so far, oldest first,
    // each with its sequence number (from 1). Login codes show as "*"; the list keeps the
    // latest within a fixed number of bytes.
    struct Received {
        std::uint64_t number;
        std::string target;
    };
    std::vector<Received> received(std::uint64_t after = 0) const;

  private:
    void record(const std::string& target);
    void routeProtocol();
    void routeAdmin();
    void acceptLoop();
    void work();
    void serve(int fd, std::chrono::steady_clock::time_point accepted);

    Service& service_;
    FrontLimits limits_;
    std::unique_ptr<Listener> server_;
    std::string error_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> serving_{false};
    std::thread thread_;

    // Accepted connections waiting for a worker, and those being served.
    struct Pending {
        int fd;
        std::chrono::steady_clock::time_point accepted;
    };
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<Pending> queue_;
    std::set<int> active_;
    std::vector<std::thread> workers_;

    mutable std::mutex mutex_;
    std::deque<Received> received_;
    std::size_t receivedBytes_ = 0;
    std::uint64_t count_ = 0;
};

}  // namespace qova::service
