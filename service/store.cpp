#include "service/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "service/seed.h"

namespace qova::service {
namespace {

// The tables. Layout 1 had them without indexes; up to layout 2 questions and reactions
// were numbered without AUTOINCREMENT, so that a deleted highest number came back.
constexpr const char* kTables =
    R"sql(CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS members (
    key INTEGER PRIMARY KEY,
    client_id INTEGER NOT NULL UNIQUE,
    login TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL DEFAULT '', address TEXT NOT NULL DEFAULT '',
    zip TEXT NOT NULL DEFAULT '', place TEXT NOT NULL DEFAULT '',
    email TEXT NOT NULL DEFAULT '', gsm TEXT NOT NULL DEFAULT '', phone TEXT NOT NULL DEFAULT '',
    sound TEXT NOT NULL DEFAULT 'ja', gsm_alert TEXT NOT NULL DEFAULT '',
    email_alert TEXT NOT NULL DEFAULT 'nee', cycle TEXT NOT NULL DEFAULT '15',
    alert_questions TEXT NOT NULL DEFAULT 'nee', alert_reactions TEXT NOT NULL DEFAULT 'ja',
    alert_orders TEXT NOT NULL DEFAULT 'ja',
    change_seq INTEGER NOT NULL DEFAULT 1,
    message TEXT, message_kind TEXT, message_polls INTEGER NOT NULL DEFAULT 0,
    chat_seen INTEGER);
CREATE TABLE IF NOT EXISTS id_moves (old_id INTEGER PRIMARY KEY, new_id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS categories (
    code TEXT NOT NULL, lang INTEGER NOT NULL, name TEXT NOT NULL, PRIMARY KEY (code, lang));
CREATE TABLE IF NOT EXISTS subcategories (
    code TEXT NOT NULL, lang INTEGER NOT NULL, name TEXT NOT NULL, PRIMARY KEY (code, lang));
CREATE TABLE IF NOT EXISTS places (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS suppliers (
    id INTEGER PRIMARY KEY, category TEXT NOT NULL, name TEXT NOT NULL, street TEXT NOT NULL,
    number TEXT NOT NULL, zip TEXT NOT NULL, city TEXT NOT NULL, country TEXT NOT NULL,
    tel TEXT NOT NULL, fax TEXT NOT NULL, email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    homepage TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS questions (
    number INTEGER PRIMARY KEY AUTOINCREMENT,
    member INTEGER NOT NULL REFERENCES members(key) ON DELETE CASCADE,
    created INTEGER NOT NULL, text TEXT NOT NULL, details TEXT NOT NULL,
    category TEXT NOT NULL, subcategory TEXT NOT NULL, place TEXT NOT NULL,
    vacancy INTEGER NOT NULL, lang INTEGER NOT NULL, simulated INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS reactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    question INTEGER NOT NULL REFERENCES questions(number) ON DELETE CASCADE,
    supplier INTEGER NOT NULL REFERENCES suppliers(id),
    created INTEGER NOT NULL, seen INTEGER NOT NULL DEFAULT 0, text TEXT NOT NULL,
    offer_subscription TEXT NOT NULL DEFAULT '', offer_total TEXT NOT NULL DEFAULT '',
    offer_vat TEXT NOT NULL DEFAULT '', offer_payment TEXT NOT NULL DEFAULT '',
    offer_days TEXT NOT NULL DEFAULT '', offer_delivery TEXT NOT NULL DEFAULT '',
    offer_state TEXT NOT NULL DEFAULT 'none');
CREATE TABLE IF NOT EXISTS thread (
    id INTEGER PRIMARY KEY,
    reaction INTEGER NOT NULL REFERENCES reactions(id) ON DELETE CASCADE,
    created INTEGER NOT NULL, from_member INTEGER NOT NULL, text TEXT NOT NULL,
    answered INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS chats (
    member INTEGER PRIMARY KEY REFERENCES members(key) ON DELETE CASCADE,
    supplier INTEGER NOT NULL REFERENCES suppliers(id), blocked INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS chat_lines (
    id INTEGER PRIMARY KEY,
    member INTEGER NOT NULL REFERENCES members(key) ON DELETE CASCADE,
    supplier INTEGER NOT NULL REFERENCES suppliers(id),
    created INTEGER NOT NULL, from_member INTEGER NOT NULL, text TEXT NOT NULL,
    answered INTEGER NOT NULL DEFAULT 0);
)sql";

// Layout 2: an index for every lookup the answers make, so that no answer scans a table.
constexpr const char* kIndexes = R"sql(
CREATE INDEX IF NOT EXISTS questions_by_member ON questions (member, number);
CREATE INDEX IF NOT EXISTS questions_to_simulate ON questions (created) WHERE simulated = 0;
CREATE INDEX IF NOT EXISTS reactions_by_question ON reactions (question, id);
CREATE INDEX IF NOT EXISTS thread_by_reaction ON thread (reaction, id);
CREATE INDEX IF NOT EXISTS thread_unanswered ON thread (created)
    WHERE from_member = 1 AND answered = 0;
CREATE INDEX IF NOT EXISTS chat_lines_by_member ON chat_lines (member, supplier, id);
CREATE INDEX IF NOT EXISTS chat_lines_unanswered ON chat_lines (created)
    WHERE from_member = 1 AND answered = 0;
CREATE INDEX IF NOT EXISTS id_moves_by_new_id ON id_moves (new_id);
CREATE INDEX IF NOT EXISTS suppliers_by_category ON suppliers (category);
CREATE INDEX IF NOT EXISTS categories_by_prefix ON categories (substr(code, 1, 3));
CREATE INDEX IF NOT EXISTS categories_by_letter ON categories (substr(code, 1, 1), lang);
CREATE INDEX IF NOT EXISTS subcategories_by_prefix ON subcategories (substr(code, 1, 3), lang);
CREATE INDEX IF NOT EXISTS subcategories_by_letter ON subcategories (substr(code, 1, 1), lang);
)sql";

// Read connections kept open for the next reads; more are opened when more read at once.
constexpr std::size_t kIdleReaders = 32;

// The file holds every member's login code: only its owner may read it. SQLite gives its
// journal and WAL files the database file's permissions.
void createPrivately(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

// A file made by an earlier version or by hand may be readable by others, and so may the
// WAL and shared-memory files beside it: they are made private at every open, or the
// store is not opened at all.
void keepPrivate(const std::string& path) {
    for (const std::string& name : {path, path + "-wal", path + "-shm"}) {
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0 || (st.st_mode & 0777) == 0600) continue;
        if (::chmod(name.c_str(), 0600) == 0) continue;
        const int error = errno;
        std::string why = std::strerror(error);
        if (st.st_uid != ::geteuid())
            why = "it belongs to user " + std::to_string(st.st_uid) + ", not to this one";
        throw DbError(name + " can be read by other users and cannot be made private (" + why +
                      "); give the service a file of its own");
    }
}

// Percent-escapes what a URI file name must not hold as it is.
std::string uriPath(const std::string& path) {
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

// A damaged file would be served until a request met the damage, and written further:
// every start reads it through first. The look changes nothing: without a WAL file the
// file is opened as unchangeable (no lock, no journal, no WAL or shared-memory file made);
// with one, read-only, which never checkpoints.
void refuseDamaged(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_size == 0) return;
    struct stat wal {};
    const bool hasWal = ::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
    const std::string uri = "file:" + uriPath(path) + (hasWal ? "?mode=ro" : "?immutable=1");
    sqlite3* db = nullptr;
    std::string verdict;
    bool damaged = false;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    sqlite3_stmt* check = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(check);
        if (rc != SQLITE_ROW) break;
        const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        std::string text = line ? line : "";
        std::replace(text.begin(), text.end(), '\n', ' ');
        if (text == "ok") continue;
        damaged = true;
        if (verdict.size() < 300) verdict += (verdict.empty() ? "" : "; ") + text;
    }
    if (rc != SQLITE_DONE) {
        const int primary = rc & 0xff;
        damaged = damaged || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
        if (verdict.empty()) verdict = db ? sqlite3_errmsg(db) : "cannot be opened";
    }
    const bool failed = rc != SQLITE_DONE;
    sqlite3_finalize(check);
    sqlite3_close(db);
    if (damaged)
        throw DbError(path + " is damaged (" + verdict +
                      "); it was left as it was: restore it from a copy, or start with another "
                      "file");
    if (failed) throw DbError(path + " cannot be checked (" + verdict + ")");
}

std::int64_t layoutOf(Db& db) {
    return db.integer("PRAGMA user_version").value_or(0);
}

void refuseNewer(std::int64_t version) {
    if (version <= kSchemaVersion) return;
    throw DbError("the database was written by a newer qova-service (layout " +
                  std::to_string(version) + "; this program knows up to " +
                  std::to_string(kSchemaVersion) + "); use a newer program or another file");
}

// True when the table exists and numbers its rows without AUTOINCREMENT.
bool reusesNumbers(Db& db, const char* table) {
    Stmt s(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
    s.bind(std::string_view(table));
    return s.step() && s.text(0).find("AUTOINCREMENT") == std::string::npos;
}

void layOut(Db& db) {
    // A table is rebuilt under its own name: its old copy is renamed away without the
    // references of other tables following it, and no reference is checked until the
    // copy is complete.
    db.exec("PRAGMA foreign_keys = OFF");
    db.exec("PRAGMA legacy_alter_table = ON");
    struct Restore {
        Db& db;
        ~Restore() {
            try {
                db.exec("PRAGMA legacy_alter_table = OFF");
                db.exec("PRAGMA foreign_keys = ON");
            } catch (const DbError& e) {
                logStoreError("layout", e);
            }
        }
    } restore{db};

    Transaction tx(db);
    const std::int64_t version = layoutOf(db);
    refuseNewer(version);
    if (version == kSchemaVersion) return;
    // Files without a version are new or of layout 1; all older files take the tables as
    // they are ("IF NOT EXISTS"), with the two whose numbers must never come back rebuilt.
    // The copy keeps every number, and AUTOINCREMENT goes on from the highest one.
    std::vector<std::string> rebuilt;
    for (const char* table : {"questions", "reactions"}) {
        if (!reusesNumbers(db, table)) continue;
        db.exec(std::string("ALTER TABLE ") + table + " RENAME TO " + table + "_before");
        rebuilt.emplace_back(table);
    }
    db.exec(kTables);
    for (const auto& table : rebuilt)
        db.exec("INSERT INTO " + table + " SELECT * FROM " + table + "_before");
    // Children first; their indexes go with them and are made anew below.
    for (auto it = rebuilt.rbegin(); it != rebuilt.rend(); ++it)
        db.exec("DROP TABLE " + *it + "_before");
    db.exec(kIndexes);
    if (Stmt check(db, "PRAGMA foreign_key_check"); check.step())
        throw DbError("the database holds broken references; it was left as it was");
    db.exec("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    tx.commit();
}

}  // namespace

std::int64_t timeNow(const Clock& clock) {
    if (clock) return clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Store::Store(const std::string& path, std::int64_t now, DemoIds ids)
    : path_(path), inMemory_(path.empty() || path == ":memory:" || path.rfind("file:", 0) == 0) {
    if (!inMemory_) {
        refuseDamaged(path);
        keepPrivate(path);
        createPrivately(path);
    }
    writer_ = std::make_unique<Db>(path);
    // Looked at before anything is written: a file of a newer layout stays as it was.
    refuseNewer(layoutOf(*writer_));
    if (!inMemory_) {
        // WAL lets readers go on while one connection writes. Every commit is synced, so
        // that an acknowledged write survives the program being killed.
        writer_->exec("PRAGMA journal_mode = WAL");
        writer_->exec("PRAGMA synchronous = FULL");
        keepPrivate(path);
    }
    layOut(*writer_);
    seedIfEmpty(*writer_, now, ids);
}

Store::~Store() = default;

Store::Lease::Lease(Store& s) : store(s) {
    if (store.inMemory_) {
        shared = std::unique_lock(store.writeMutex_);
        db = store.writer_.get();
        return;
    }
    {
        std::lock_guard lock(store.poolMutex_);
        if (!store.idle_.empty()) {
            own = std::move(store.idle_.back());
            store.idle_.pop_back();
        }
    }
    if (!own) own = std::make_unique<Db>(store.path_, true);
    db = own.get();
}

Store::Lease::~Lease() {
    if (!own) return;
    std::lock_guard lock(store.poolMutex_);
    if (store.idle_.size() < kIdleReaders) store.idle_.push_back(std::move(own));
}

void logStoreError(const char* what, const DbError& e) {
    // A full disk fails every write: one line per kind of failure and second, with the
    // number of failures it stands for.
    struct Kind {
        std::chrono::steady_clock::time_point logged;
        long unlogged = 0;
    };
    static std::mutex mutex;
    static std::map<std::string, Kind> kinds;
    const auto now = std::chrono::steady_clock::now();
    const std::string kind = std::string(what) + ": " + e.what();
    long count = 0;
    {
        std::lock_guard lock(mutex);
        if (kinds.size() > 256) kinds.clear();
        const auto [it, first] = kinds.try_emplace(kind);
        Kind& k = it->second;
        if (!first && now - k.logged < std::chrono::seconds(1)) {
            ++k.unlogged;
            return;
        }
        count = k.unlogged + 1;
        k.logged = now;
        k.unlogged = 0;
    }
    if (count == 1)
        std::fprintf(stderr, "qova-service: %s\n", kind.c_str());
    else
        std::fprintf(stderr, "qova-service: %s (%ld times since the last such line)\n",
                     kind.c_str(), count);
}

std::optional<std::int64_t> memberKey(Db& db, std::optional<std::int64_t> clientId) {
    if (!clientId) return std::nullopt;
    return db.integer("SELECT key FROM members WHERE client_id = ?", *clientId);
}

void touch(Db& db, std::int64_t member) {
    db.run("UPDATE members SET change_seq = change_seq + 1 WHERE key = ?", member);
}

std::optional<std::int64_t> freeMemberId(Db& db) {
    // Straight from the system's random source: a seeded generator could be read back
    // from the ids it has given.
    std::random_device random;
    std::uniform_int_distribution<std::int64_t> pick(1, 99999999);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::int64_t id = pick(random);
        if (!db.integer("SELECT 1 FROM members WHERE client_id = ?", id) &&
            !db.integer("SELECT 1 FROM id_moves WHERE old_id = ?", id))
            return id;
    }
    return std::nullopt;
}

std::string randomLoginCode() {
    static constexpr char kChars[] = "abcdefghjkmnpqrstuvwxyz23456789";
    std::random_device rd;
    std::uniform_int_distribution<int> pick(0, sizeof kChars - 2);
    std::string code;
    for (int i = 0; i < 8; ++i) code.push_back(kChars[pick(rd)]);
    return code;
}

}  // namespace qova::service
