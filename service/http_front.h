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
#include <unordered_map>
#include <vector>

#include "service/probe_guard.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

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

// About two workers per core: the answers are computed, not waited for.
int defaultWorkers();
// Two acceptors per core, at least four and at most 32: a client waiting for a free
// acceptor waits in the listen queue.
int defaultAcceptors();

// How the front treats connections, as a web server would.
struct FrontLimits {
    // A request must have arrived whole (line, headers and body) this long after its first
    // byte, or for a new connection after it was accepted; then it is cut off.
    std::chrono::milliseconds requestDeadline{5000};
    // The same for a body posted to /admin/, which may be somewhat longer.
    std::chrono::milliseconds adminDeadline{15000};
    // Longest wait for part of a reply to be taken, and for the whole reply.
    std::chrono::milliseconds writeTimeout{5000};
    std::chrono::milliseconds replyDeadline{30000};
    // An idle kept-alive connection is closed after this.
    std::chrono::milliseconds keepAlive{5000};
    int maxRequestsPerConnection = 100;
    // Requests served at once. Connections are read by one thread and handed to a worker
    // only when their request is whole, so slow senders hold no worker.
    int workers = defaultWorkers();
    // Threads that wait in accept() and serve a request that came with its connection at
    // once, without a hand-over; slower ones go to the reading thread.
    int acceptors = defaultAcceptors();
    // On stop, requests already read are served and answered within this time.
    std::chrono::milliseconds stopGrace{10000};
    int backlog = 1024;
    // Open connections at most; beyond, new ones wait in the listen queue.
    int maxConnections = 4096;
    // The protocol has no bodies and the admin forms are small.
    std::size_t bodyLimit = 64 * 1024;
    std::size_t headerLimit = 64 * 1024;
    // Misses of ids and login codes allowed per address.
    ProbeGuard::Limits probes;
};

// The HTTP side of the service on cpp-httplib: the four scripts, in origin form and in
// absolute form (as a proxy receives them), and the administrator's paths under /admin/.
// cpp-httplib parses and routes; connections are accepted and read here, with one
// deadline for each whole request, bodies only with a length and within the limit,
// TCP_NODELAY, a real listen queue and an exclusive port.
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
    // The token that /admin/ requests must carry as "Authorization: Bearer TOKEN". Until
    // one is given, every /admin/ request is refused with 401. Call before serving.
    void setAdminToken(std::string token) { adminToken_ = std::move(token); }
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

    struct Connection;
    struct LocalAddress {
        bool known = false;
        std::string ip;
        int port = 0;
    };

  private:
    using ConnectionPtr = std::unique_ptr<Connection>;
    void record(const std::string& target);
    // False when the request's address has guessed too often to be told about the id or
    // login code it names.
    bool admitted(const httplib::Request& req);
    // Whether an /admin/ request carries the administrator's token.
    bool authorized(const httplib::Request& req) const;
    void answerProtocol(const httplib::Request& req, const std::string& script,
                        httplib::Response& res);
    void routeProtocol();
    void routeAdmin();
    // The reading thread: accepts, reads requests until whole, hands them to workers.
    void react();
    void acceptLoop();
    // Reads a new connection for a moment; true when its request is whole.
    bool readAtOnce(Connection& c);
    void readFrom(Connection& c);
    enum class Progress { Partial, Whole, Refused };
    // Reads the request's head once it is in: whether the request is whole, or refused
    // (the connection is then closing).
    Progress parse(Connection& c);
    // parse(), and a whole request to a worker (the connection is then no longer the
    // reading thread's); true when it went.
    bool advance(Connection& c);
    void refuse(Connection& c, const char* status);
    void watch(ConnectionPtr c);
    // To the reading thread: kept alive, not yet whole, or closing.
    void handBack(ConnectionPtr c);
    // After a request was served: kept, or closed without losing the reply.
    void finish(ConnectionPtr c, bool keep);
    void closeFd(int fd);
    void drop(int fd);
    void work();
    void leave();
    bool serve(Connection& c);

    Service& service_;
    FrontLimits limits_;
    ProbeGuard probes_;
    std::unique_ptr<Listener> server_;
    std::string error_;
    std::string adminToken_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> serving_{false};
    std::atomic<int> open_{0};
    LocalAddress local_;
    std::thread thread_;

    // Connections being read, by descriptor: the reading thread's alone.
    std::unordered_map<int, ConnectionPtr> reading_;
    // Whole requests waiting for a worker, those being served, and kept-alive connections
    // handed back to the reading thread.
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<ConnectionPtr> queue_;
    std::set<int> active_;
    std::vector<ConnectionPtr> returned_;
    // Workers and acceptors, and how many of them are still running.
    std::vector<std::thread> threads_;
    int running_ = 0;
    std::condition_variable allLeft_;

    mutable std::mutex mutex_;
    std::deque<Received> received_;
    std::size_t receivedBytes_ = 0;
    std::uint64_t count_ = 0;
};

}  // namespace qova::service
