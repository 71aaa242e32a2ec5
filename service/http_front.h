#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace qova::service {

class Service;

// The HTTP side of the service on cpp-httplib: the four scripts, in origin form and in
// absolute form (as a proxy receives them), and the administrator's paths under /admin/.
class HttpFront {
  public:
    explicit HttpFront(Service& service);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds to `address`; port 0 picks a free one. Returns the port, or -1 on failure.
    int bind(const std::string& address, int port);
    // Serves until stop(); blocks.
    void listen();
    // Serves on a thread of its own.
    void start();
    void stop();

    // The request lines' targets of the protocol requests received so far, oldest first,
    // each with its sequence number (from 1).
    struct Received {
        std::uint64_t number;
        std::string target;
    };
    std::vector<Received> received(std::uint64_t after = 0) const;

  private:
    void record(const std::string& target);
    void routeAdmin();

    Service& service_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};
    mutable std::mutex mutex_;
    std::deque<Received> received_;
    std::uint64_t count_ = 0;
};

}  // namespace qova::service
