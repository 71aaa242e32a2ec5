/*
 * Keeps one bucket per network, holding an allowance of wrong claims that time refills and the
 * claims that proved right. A caller asks check() first, looks the claim up itself on Ask, and
 * passes the result to report(), which alone spends allowance or learns a claim. Both lock the
 * mutex before they touch the shared buckets.
 */
#include "service/probe_guard.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace qova::service {
namespace {

// One key per IPv4 /24 and per IPv6 /64 network, which one holder usually has whole (all
// of 127.0.0.0/8 is one machine's, and a /24 is the smallest block commonly handed out).
std::string keyOf(const std::string& address) {
    const std::string v4 = address.rfind("::ffff:", 0) == 0 ? address.substr(7) : address;
    if (in_addr a4{}; inet_pton(AF_INET, v4.c_str(), &a4) == 1) {
        const auto* b = reinterpret_cast<const unsigned char*>(&a4.s_addr);
        return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) +
               ".0/24";
    }
    in6_addr a{};
    if (inet_pton(AF_INET6, address.c_str(), &a) != 1) return address;
    // Clears the lower 64 bits: 2001:db8:1:2:3::4 becomes 2001:db8:1:2::.
    std::memset(a.s6_addr + 8, 0, 8);
    char text[INET6_ADDRSTRLEN] = "";
    inet_ntop(AF_INET6, &a, text, sizeof text);
    return text;
}

}  // namespace

// The caller must hold mutex_ for as long as it uses the reference, since a later call may erase
// the bucket.
ProbeGuard::Bucket& ProbeGuard::bucket(const std::string& address) {
    const auto now = std::chrono::steady_clock::now();
    const std::string key = keyOf(address);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        if (buckets_.size() >= limits_.addresses) {
            // Full: the address with the most allowance left has the least to lose.
            buckets_.erase(std::max_element(
                buckets_.begin(), buckets_.end(),
                [](const auto& a, const auto& b) { return a.second.misses < b.second.misses; }));
        }
        it = buckets_.emplace(key, Bucket{static_cast<double>(limits_.misses), now, {}}).first;
    }
    Bucket& b = it->second;
    // With a refill of 6 s, 9 s give back 1.5 misses; fractions are kept, so frequent calls lose
    // nothing.
    const double refilled =
        std::chrono::duration<double>(now - b.at) / std::chrono::duration<double>(limits_.refill);
    b.misses = std::min<double>(limits_.misses, b.misses + refilled);
    b.at = now;
    return b;
}

ProbeGuard::Verdict ProbeGuard::check(const std::string& address, const std::string& claim) {
    std::lock_guard lock(mutex_);
    Bucket& b = bucket(address);
    if (std::find(b.known.begin(), b.known.end(), claim) != b.known.end()) return Verdict::Known;
    return b.misses >= 1 ? Verdict::Ask : Verdict::Refuse;
}

void ProbeGuard::report(const std::string& address, const std::string& claim, bool exists) {
    std::lock_guard lock(mutex_);
    Bucket& b = bucket(address);
    if (!exists) {
        b.misses = std::max(0.0, b.misses - 1);
        return;
    }
    // A repeated claim is not stored twice, so it cannot push the others out.
    if (std::find(b.known.begin(), b.known.end(), claim) != b.known.end()) return;
    b.known.push_back(claim);
    if (b.known.size() > limits_.remembered) b.known.pop_front();
}

}  // namespace qova::service
