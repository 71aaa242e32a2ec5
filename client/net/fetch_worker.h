#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qova {

// The one thread the fetch's transfers run on, started with the first and kept until the
// program ends: a thread for each request would leave an allocator arena behind for each.
// Jobs run one after another, in the order given.
class FetchWorker {
  public:
    FetchWorker() = default;
    ~FetchWorker();
    FetchWorker(const FetchWorker&) = delete;
    FetchWorker& operator=(const FetchWorker&) = delete;

    // Runs `job` on the worker; returns at once.
    void post(std::function<void()> job);

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace qova
