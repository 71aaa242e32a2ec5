// The service's store: the layout version and its upgrade, statements kept per
// connection, and reads that do not wait for each other or for a write.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <tuple>

#include "service/service.h"
#include "service/store.h"
#include "tests/support/temp_folder.h"

namespace qova::test {
namespace {

using service::Db;
using service::DbError;
using service::Store;

// A fixed clock lets a store be closed and opened again without the time making a difference to
// its dump.
constexpr std::int64_t kNow = 1700000000;

// Indexes that SQLite makes itself for keys and UNIQUE have no SQL text and are left out, so this
// counts those created by a statement.
std::int64_t indexCount(Db& db) {
    return db.integer("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")
        .value_or(0);
}

// Each test gets its own folder, and `path()` stays the same within it. A test can thus close the
// service and open the same file again.
class ServiceStore : public ::testing::Test {
  protected:
    std::string path() const { return folder.path() + "/service.db"; }
    TempProgramFolder folder;
};

// The member's newest question and a reaction to it, made through the service; returns
// their number and id.
std::pair<std::int64_t, std::int64_t> askAndReact(service::Service& s, const std::string& file,
                                                  const std::string& text) {
    const service::Params ask = {{"CD", "08"},      {"ID_AV", "1001"}, {"VRA", text},
                                 {"DET", "d*QL12"}, {"CAT", "A00"},    {"SUBC", "A01"}};
    EXPECT_EQ(s.answer(service::Script::Chka, ask), "OK");
    const auto reaction = s.addReaction(1001, std::nullopt, std::nullopt, "Reactie", {});
    EXPECT_TRUE(reaction);
    // The answer "OK" does not carry the number, so a second connection reads it from the file
    // while the service is still open.
    Db db(file);
    return {db.integer("SELECT max(number) FROM questions").value_or(0), reaction.value_or(0)};
}

void deleteQuestion(service::Service& s, std::int64_t number) {
    EXPECT_EQ(s.answer(service::Script::Chka,
                       {{"CD", "07"}, {"ID_AV", "1001"}, {"VNR", std::to_string(number)}}),
              "OK");
}

// Makes the file as the first layout left it: no indexes, no version, and questions and
// reactions numbered without AUTOINCREMENT.
void toFirstLayout(const std::string& path) {
    Db db(path);
    db.exec("PRAGMA foreign_keys = OFF");
    db.exec("PRAGMA legacy_alter_table = ON");
    std::vector<std::string> names;
    {
        // The names are collected first and the statement goes out of scope before the drops,
        // because SQLite refuses to drop an index while a read is still open on the connection.
        service::Stmt s(db,
                        "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL");
        while (s.step()) names.push_back(s.text(0));
    }
    ASSERT_FALSE(names.empty());
    for (const auto& n : names) db.exec("DROP INDEX " + n);
    for (const std::string table : {"questions", "reactions"}) {
        std::string sql;
        {
            service::Stmt s(db, "SELECT sql FROM sqlite_master WHERE name = ?");
            s.bind(std::string_view(table));
            if (s.step()) sql = s.text(0);
        }
        const auto at = sql.find(" AUTOINCREMENT");
        ASSERT_NE(at, std::string::npos) << sql;
        // Fourteen is the length of " AUTOINCREMENT" with its leading blank.
        sql.erase(at, 14);
        db.exec("ALTER TABLE " + table + " RENAME TO old_" + table);
        // The saved SQL still creates the table under its original name, so it can run only after
        // the rename. `SELECT *` fits because the columns and their order are unchanged.
        db.exec(sql);
        db.exec("INSERT INTO " + table + " SELECT * FROM old_" + table);
        db.exec("DROP TABLE old_" + table);
    }
    // SQLite keeps this table even when no AUTOINCREMENT table is left. Emptying it means the
    // highest numbers can be found only in the rows themselves.
    db.exec("DELETE FROM sqlite_sequence");
    db.exec("PRAGMA user_version = 0");
    ASSERT_EQ(indexCount(db), 0);
}

// The highest number is the telling case: a plain integer key takes the largest one present plus
// one, so after deleting question 5 it would hand out 5 again.
TEST_F(ServiceStore, DeletedQuestionNumbersAndReactionIdsAreNeverGivenAgain) {
    service::Service s(path(), [] { return kNow; });
    const auto [question, reaction] = askAndReact(s, path(), "Eerste");
    // The highest number and id go, with the reaction along with its question.
    deleteQuestion(s, question);
    const auto [next, nextReaction] = askAndReact(s, path(), "Tweede");
    EXPECT_GT(next, question);
    EXPECT_GT(nextReaction, reaction);
}

TEST_F(ServiceStore, AFileOfTheFirstLayoutIsUpgradedInPlace) {
    std::string before;
    std::int64_t highest = 0, highestReaction = 0;
    {
        // The block closes this service before the file is taken back to the first layout.
        service::Service s(path(), [] { return kNow; });
        ASSERT_TRUE(s.addMember("Kept"));
        std::tie(highest, highestReaction) = askAndReact(s, path(), "Hoogste");
        before = s.dump();
    }
    toFirstLayout(path());
    service::Service s(path(), [] { return kNow; });
    EXPECT_EQ(s.dump(), before);
    {
        Db db(path());
        EXPECT_EQ(db.integer("PRAGMA user_version"), service::kSchemaVersion);
        EXPECT_GE(indexCount(db), 10);
        // The question fetch walks indexes, never a whole table.
        service::Stmt plan(db,
                           "EXPLAIN QUERY PLAN SELECT r.id FROM questions q JOIN reactions r "
                           "ON r.question = q.number WHERE q.member = 1 ORDER BY q.number DESC, "
                           "r.id");
        // Column 3 of a query plan is its description. SQLite writes SCAN there for walking
        // through a table and SEARCH for a direct lookup.
        std::string steps;
        while (plan.step()) steps += plan.text(3) + "\n";
        EXPECT_EQ(steps.find("SCAN"), std::string::npos) << steps;
        // The check yields a row for each broken reference, so no value means every reaction still
        // has its question.
        EXPECT_EQ(db.integer("PRAGMA foreign_key_check"), std::nullopt);
    }
    // The upgraded file goes on above the highest number it held.
    deleteQuestion(s, highest);
    const auto [next, nextReaction] = askAndReact(s, path(), "Na de upgrade");
    EXPECT_GT(next, highest);
    EXPECT_GT(nextReaction, highestReaction);
}

TEST_F(ServiceStore, AFileOfANewerLayoutIsRefusedAndLeftByteForByte) {
    { service::Service s(path()); }
    {
        // A newer program may keep its file in another journal mode.
        Db db(path());
        // This makes the byte comparison below stricter: turning write-ahead logging on would
        // alter the file's header even if no table were touched.
        db.exec("PRAGMA journal_mode = DELETE");
        db.exec("PRAGMA user_version = " + std::to_string(service::kSchemaVersion + 1));
    }
    const std::string before = folder.read("service.db");
    ASSERT_FALSE(before.empty());
    try {
        service::Service s(path());
        FAIL() << "opened a newer file";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("newer qova-service"), std::string::npos) << e.what();
    }
    // Compared inside EXPECT_TRUE so that a failure does not print two whole database files.
    EXPECT_TRUE(folder.read("service.db") == before);
    EXPECT_FALSE(folder.exists("service.db-wal"));
}

TEST_F(ServiceStore, AStatementIsParsedOncePerConnection) {
    Db db(":memory:");
    // Walks SQLite's own list of the connection's prepared statements, so it counts what really
    // exists rather than what the wrapper reports.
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
        // `outer` stands on a row when the same SQL is asked for again. Reusing its statement
        // would reset it and bind 41 in place of 1, so the check that it still reads 2 matters as
        // much as the count.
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
        // `access` is copied because `hold` returns while the thread still needs it. The flags,
        // mutex and store are taken by reference and outlive the thread through `held.get()`.
        return std::async(std::launch::async, [&, access] {
            access([&](Db& db) {
                // Running a query first means the transaction is really reading before `holding`
                // is announced.
                db.integer("SELECT count(*) FROM members");
                std::unique_lock lock(m);
                holding = true;
                cv.notify_all();
                // The time limit lets the thread finish even if it is never released.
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
            // Waiting on the flag, not just the signal, also covers a thread that announced itself
            // before this wait began.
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
        // Waits for the thread, so the next round can reset the flags, and rethrows anything the
        // held access threw.
        held.get();
        EXPECT_EQ(members, 2) << writer;
    }
}

}  // namespace
}  // namespace qova::test

namespace qova::test {
namespace {

// What `f` writes to stderr.
template <typename F>
std::string stderrOf(F&& f) {
    // Text buffered earlier must leave before the switch, or it would land in the capture. The
    // flush after `f()` does the reverse and keeps its output from going to the real stderr.
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    // The redirection works on the descriptor, so it catches output however it is written. This
    // copy is what makes it possible to restore stderr.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(capture), STDERR_FILENO);
    f();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string out;
    std::rewind(capture);
    // `c` is an int so that a byte of FF is not mistaken for EOF.
    for (int c; (c = std::fgetc(capture)) != EOF;) out += static_cast<char>(c);
    std::fclose(capture);
    return out;
}

TEST(ServiceStoreLog, AFailureKindIsLoggedOncePerSecondWithItsCount) {
    const DbError full("database or disk is full");
    const DbError other("disk I/O error");
    const std::string burst = stderrOf([&] {
        // The first call is logged and the other 499 are held back, provided the loop stays within
        // one second. The different error after it gets its line at once, as kinds are tracked
        // separately.
        for (int i = 0; i < 500; ++i) service::logStoreError("answer", full);
        service::logStoreError("answer", other);
    });
    EXPECT_EQ(burst,
              "qova-service: answer: database or disk is full\n"
              "qova-service: answer: disk I/O error\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Once the second has passed, the next failure is logged with the count: 499 held back plus
    // this one makes 500.
    EXPECT_EQ(stderrOf([&] { service::logStoreError("answer", full); }),
              "qova-service: answer: database or disk is full (500 times since the last such "
              "line)\n");
}

}  // namespace
}  // namespace qova::test
