#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/db.h"
#include "service/seed.h"

namespace qova::service {

// Seconds since the epoch; replaceable so that tests control time.
using Clock = std::function<std::int64_t()>;
std::int64_t timeNow(const Clock& clock);

// The layout of the database this program writes. Older files are brought up to it in
// place when opened; a newer file is refused.
inline constexpr std::int64_t kSchemaVersion = 3;

// The one SQLite file behind the service. Reads run on a small pool of read-only
// connections and do not wait for each other (the file is in WAL mode); writes take turns
// on the one writing connection, each inside a transaction that commits whole or not at
// all. An in-memory store (":memory:") has only the one connection.
class Store {
  public:
    // Opens the file, creating it (readable by its owner only, as its WAL and
    // shared-memory files), laying out or upgrading its tables and filling a new one with
    // the demo data. Throws `DbError` when it cannot: for a file of a newer layout (left
    // untouched), and for one readable by others that cannot be made private.
    Store(const std::string& path, std::int64_t now, DemoIds ids = DemoIds::Fixed);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Runs `f(Db&)` on a consistent snapshot.
    template <typename F>
    auto read(F&& f) {
        Lease lease(*this);
        Transaction snapshot(*lease.db, "BEGIN");
        return f(*lease.db);
    }

    // Runs `f(Db&)` in a write transaction; it commits when `keep(result)` says so, and
    // rolls back otherwise or when `f` throws.
    template <typename F, typename Keep>
    auto write(F&& f, Keep&& keep) {
        std::lock_guard lock(writeMutex_);
        Transaction tx(*writer_);
        auto result = f(*writer_);
        if (keep(result)) tx.commit();
        return result;
    }
    template <typename F>
    auto write(F&& f) {
        return write(std::forward<F>(f), [](const auto&) { return true; });
    }

  private:
    // A reading connection for the length of one read.
    struct Lease {
        explicit Lease(Store& store);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Store& store;
        std::unique_ptr<Db> own;
        Db* db = nullptr;
        std::unique_lock<std::mutex> shared;  // in memory: the writer's turn
    };

    std::string path_;
    bool inMemory_ = false;
    std::mutex writeMutex_;
    std::unique_ptr<Db> writer_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Db>> idle_;
};

void logStoreError(const char* what, const DbError& e);

// Runs `f()`; a store error is logged with `what` and gives `fallback`. Every other
// exception passes on: it is a fault to be seen, not a store that could not answer.
template <typename R, typename F>
R guarded(const char* what, R fallback, F&& f) {
    try {
        return f();
    } catch (const DbError& e) {
        logStoreError(what, e);
        return fallback;
    }
}

// The store's key of the member with this client identification.
std::optional<std::int64_t> memberKey(Db& db, std::optional<std::int64_t> clientId);

// Moves the member's change token on, so that the client's next poll fetches again.
void touch(Db& db, std::int64_t member);

// The client identification for a new member or a member's new identification: a random
// one of 1 to 8 digits that no member has or had, so that one member's number does not
// lead to another's; nullopt when none was found in a fair number of tries.
std::optional<std::int64_t> freeMemberId(Db& db);

// Eight random characters without look-alikes (no 0/o, 1/l/i).
std::string randomLoginCode();

}  // namespace qova::service
