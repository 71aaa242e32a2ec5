#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qova::service {

// A thin owner of one SQLite connection. Values are always bound, never spliced into SQL.
// Errors surface as `DbError`; a connection is used by one thread at a time.
class DbError : public std::exception {
  public:
    explicit DbError(std::string what) : what_(std::move(what)) {}
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    std::string what_;
};

class Db;

// One statement in use. Statements come from the connection's cache and go back to it,
// reset, when the `Stmt` ends; the same SQL used twice at once gets a second, own one.
class Stmt {
  public:
    Stmt(Db& db, std::string_view sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // Binds in order of the "?" placeholders; returns *this so binds can be chained.
    Stmt& bind(std::int64_t value);
    Stmt& bind(std::string_view text);
    Stmt& bindNull();

    // True while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    // The same without a copy, valid until the next step.
    std::string_view view(int column) const;
    bool isNull(int column) const;
    int columnCount() const;

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool* inUse_ = nullptr;  // the cache's mark; null for a statement of our own
    int next_ = 1;
};

class Db {
  public:
    // `readOnly` connections refuse every write, so that a request taken for a read can
    // never change the store unnoticed.
    explicit Db(const std::string& path, bool readOnly = false);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    void exec(std::string_view sql);
    std::int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return db_; }

    // One integer from a query with bound values, or nullopt when there is no row.
    template <typename... Args>
    std::optional<std::int64_t> integer(std::string_view sql, const Args&... args) {
        Stmt s(*this, sql);
        (s.bind(args), ...);
        if (!s.step() || s.isNull(0)) return std::nullopt;
        return s.integer(0);
    }

    template <typename... Args>
    void run(std::string_view sql, const Args&... args) {
        Stmt s(*this, sql);
        (s.bind(args), ...);
        s.run();
    }

  private:
    friend class Stmt;
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    // Parsed once for the life of the connection.
    std::unordered_map<std::string, Cached, Hash, std::equal_to<>> cache_;
    sqlite3* db_ = nullptr;
};

// Groups writes so that a request either changes the store completely or not at all.
class Transaction {
  public:
    // The statements are kept like any other: every request begins and ends one.
    explicit Transaction(Db& db, const char* begin = "BEGIN IMMEDIATE") : db_(db) {
        db_.run(begin);
    }
    ~Transaction() {
        if (done_) return;
        try {
            db_.run("ROLLBACK");
        } catch (const DbError&) {
            // SQLite has rolled back already when a statement failed that way.
        }
    }
    void commit() {
        db_.run("COMMIT");
        done_ = true;
    }

  private:
    Db& db_;
    bool done_ = false;
};

}  // namespace qova::service
