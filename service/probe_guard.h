#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qova::service {

// The member id is the protocol's only credential, so guessing ids must not pay. Each
// address (an IPv4 one by its /24, an IPv6 one by its /64 network) may miss, that is name an id or
// login code that belongs to no member, a handful of times; its allowance refills slowly. Once it
// is spent, the address is answered only for the ids and codes it has used rightly before: a member
// there goes on as usual while guesses wait for the refill.
class ProbeGuard {
  public:
    struct Limits {
        int misses = 10;                         // allowed at once
        std::chrono::milliseconds refill{6000};  // one more miss allowed after this
        std::size_t remembered = 8;              // right ids kept per address
        std::size_t addresses = 4096;            // addresses kept
    };
    explicit ProbeGuard(Limits limits) : limits_(limits) {}

    enum class Verdict { Known, Ask, Refuse };
    // Known: the address has used this claim rightly; Ask: look it up and report();
    // Refuse: the address has no misses left.
    Verdict check(const std::string& address, const std::string& claim);
    void report(const std::string& address, const std::string& claim, bool exists);

  private:
    struct Bucket {
        double misses = 0;  // allowance left
        std::chrono::steady_clock::time_point at;
        std::deque<std::string> known;
    };
    Bucket& bucket(const std::string& address);

    Limits limits_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace qova::service
