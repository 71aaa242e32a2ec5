/*
 * Runs SQL over one SQLite connection and throws DbError when opening, preparing, stepping or exec
 * fails. A Stmt borrows a prepared statement from the connection's cache or prepares one, takes
 * its values in placeholder order, is stepped row by row and is given back when it is destroyed.
 * Columns may be read only after step() has returned true, and a Stmt must end before its Db does.
 */
#include "service/db.h"

namespace qova::service {

Stmt::Stmt(Db& db, std::string_view sql) : db_(db.handle()) {
    auto it = db.cache_.find(sql);
    // A cached statement still in use, as when a loop over its rows runs the same SQL again, is
    // left alone: the second Stmt prepares its own, keeps inUse_ null and finalizes it at the end.
    if (it != db.cache_.end() && !it->second.inUse) {
        stmt_ = it->second.stmt;
        inUse_ = &it->second.inUse;
        *inUse_ = true;
        return;
    }
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt_, nullptr) != SQLITE_OK) {
        throw DbError(sqlite3_errmsg(db_));
    }
    if (it == db.cache_.end()) {
        // Node-based: the mark's address stays valid while the map grows.
        auto& cached = db.cache_[std::string(sql)];
        cached.stmt = stmt_;
        cached.inUse = true;
        inUse_ = &cached.inUse;
    }
}

Stmt::~Stmt() {
    if (!inUse_) {
        sqlite3_finalize(stmt_);
        return;
    }
    sqlite3_reset(stmt_);
    // A reset keeps the bound values, so without this a later user that binds fewer would run with
    // old ones.
    sqlite3_clear_bindings(stmt_);
    *inUse_ = false;
}

Stmt& Stmt::bind(std::int64_t value) {
    sqlite3_bind_int64(stmt_, next_++, value);
    return *this;
}

Stmt& Stmt::bind(std::string_view text) {
    // Bytes go in as they are: the store keeps Windows-1252 text unchanged.
    sqlite3_bind_text(stmt_, next_++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::bindNull() {
    sqlite3_bind_null(stmt_, next_++);
    return *this;
}

bool Stmt::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(sqlite3_errmsg(db_));
}

void Stmt::run() {
    while (step()) {
    }
}

std::int64_t Stmt::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Stmt::text(int column) const {
    // The text is fetched before its size, because fetching may convert the value and change its
    // byte count. NULL gives an empty string.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!p) return {};
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string_view Stmt::view(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!p) return {};
    return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

// Ask this before reading the column as text: SQLite leaves the type undefined after a conversion.
bool Stmt::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}
int Stmt::columnCount() const {
    return sqlite3_column_count(stmt_);
}

Db::Db(const std::string& path, bool readOnly) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // A failed open usually still leaves a handle. It holds the message and must be closed here,
    // since the destructor does not run when a constructor throws.
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string msg = db_ ? sqlite3_errmsg(db_) : "cannot open database";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError(msg);
    }
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA foreign_keys = ON");
    if (readOnly) exec("PRAGMA query_only = ON");
}

Db::~Db() {
    // sqlite3_close refuses while prepared statements remain, so the cached ones go first.
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.stmt);
    sqlite3_close(db_);
}

void Db::exec(std::string_view sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        throw DbError(msg);
    }
}

std::int64_t Db::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}
int Db::changes() const {
    return sqlite3_changes(db_);
}

}  // namespace qova::service
