#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qova::service {

// A thin owner of one SQLite connection. Values are always bound, never spliced into SQL.
// Errors surface as `DbError`, which the service turns into an empty answer; the connection
// itself is not thread-safe and the service serialises every use of it.
class DbError : public std::exception {
  public:
    explicit DbError(std::string what) : what_(std::move(what)) {}
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    std::string what_;
};

class Db;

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
    bool isNull(int column) const;
    int columnCount() const;

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int next_ = 1;
};

class Db {
  public:
    explicit Db(const std::string& path);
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
    sqlite3* db_ = nullptr;
};

// Groups writes so that a request either changes the store completely or not at all.
class Transaction {
  public:
    explicit Transaction(Db& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) {
            try {
                db_.exec("ROLLBACK");
            } catch (...) {
            }
        }
    }
    void commit() {
        db_.exec("COMMIT");
        done_ = true;
    }

  private:
    Db& db_;
    bool done_ = false;
};

}  // namespace qova::service
