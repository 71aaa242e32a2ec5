// The service's store: the layout version and its upgrade, statements kept per
// connection, and reads that do not wait for each other or for a write.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "service/service.h"
#include "service/store.h"
#include "tests/support/temp_folder.h"

namespace qova::test {
namespace {

using service::Db;
using service::DbError;
using service::Store;

constexpr std::int64_t kNow = 1700000000;

std::int64_t indexCount(Db& db) {
    return db.integer("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")
        .value_or(0);
}

class ServiceStore : public ::testing::Test {
  protected:
    std::string path() const { return folder.path() + "/service.db"; }
    TempProgramFolder folder;
};

TEST_F(ServiceStore, AFileOfTheFirstLayoutIsUpgradedInPlace) {
    std::string before;
    {
        service::Service s(path(), [] { return kNow; });
        ASSERT_TRUE(s.addMember("Kept"));
        before = s.dump();
    }
    {
        // The first layout: the same tables, no indexes, no version.
        Db db(path());
        std::vector<std::string> names;
        {
            service::Stmt s(db,
                            "SELECT name FROM sqlite_master WHERE type = 'index' AND "
                            "sql IS NOT NULL");
            while (s.step()) names.push_back(s.text(0));
        }
        ASSERT_FALSE(names.empty());
        for (const auto& n : names) db.exec("DROP INDEX " + n);
        db.exec("PRAGMA user_version = 0");
        ASSERT_EQ(indexCount(db), 0);
    }
    service::Service s(path(), [] { return kNow; });
    EXPECT_EQ(s.dump(), before);
    Db db(path());
    EXPECT_EQ(db.integer("PRAGMA user_version"), service::kSchemaVersion);
    EXPECT_GE(indexCount(db), 10);
    // The question fetch walks indexes, never a whole table.
    service::Stmt plan(db,
                       "EXPLAIN QUERY PLAN SELECT r.id FROM questions q JOIN reactions r "
                       "ON r.question = q.number WHERE q.member = 1 ORDER BY q.number DESC, r.id");
    std::string steps;
    while (plan.step()) steps += plan.text(3) + "\n";
    EXPECT_EQ(steps.find("SCAN"), std::string::npos) << steps;
}

TEST_F(ServiceStore, AFileOfANewerLayoutIsRefusedAndLeftAlone) {
    { service::Service s(path()); }
    {
        Db db(path());
        db.exec("PRAGMA user_version = " + std::to_string(service::kSchemaVersion + 1));
    }
    try {
        service::Service s(path());
        FAIL() << "opened a newer file";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("newer qova-service"), std::string::npos) << e.what();
    }
    Db db(path());
    EXPECT_EQ(db.integer("PRAGMA user_version"), service::kSchemaVersion + 1);
}

TEST_F(ServiceStore, AStatementIsParsedOncePerConnection) {
    Db db(":memory:");
    const auto statements = [&db] {
        int n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s;
             s = sqlite3_next_stmt(db.handle(), s))
            ++n;
        return n;
    };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(db.integer("SELECT ? + 1", std::int64_t{i}), i + 1);
    EXPECT_EQ(statements(), 1);
    // The same statement used twice at once gets a second one for that time only.
    {
        service::Stmt outer(db, "SELECT ? + 1");
        outer.bind(std::int64_t{1});
        ASSERT_TRUE(outer.step());
        EXPECT_EQ(db.integer("SELECT ? + 1", std::int64_t{41}), 42);
        EXPECT_EQ(outer.integer(0), 2);
    }
    EXPECT_EQ(statements(), 1);
}

TEST_F(ServiceStore, ReadsGoOnWhileOthersReadAndOneWrites) {
    Store store(path(), kNow);
    std::mutex m;
    std::condition_variable cv;
    bool holding = false, released = false;
    // A write transaction and a read stay open while another read runs to its end.
    auto hold = [&](auto&& access) {
        return std::async(std::launch::async, [&, access] {
            access([&](Db& db) {
                db.integer("SELECT count(*) FROM members");
                std::unique_lock lock(m);
                holding = true;
                cv.notify_all();
                cv.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
                return 0;
            });
        });
    };
    for (const bool writer : {true, false}) {
        holding = released = false;
        auto held =
            writer ? hold([&](auto f) { store.write(f); }) : hold([&](auto f) { store.read(f); });
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return holding; });
        }
        const auto members =
            store.read([](Db& db) { return db.integer("SELECT count(*) FROM members"); });
        {
            std::lock_guard lock(m);
            EXPECT_FALSE(released) << writer;  // the read finished while the other was held
            released = true;
        }
        cv.notify_all();
        held.get();
        EXPECT_EQ(members, 2) << writer;
    }
}

}  // namespace
}  // namespace qova::test
