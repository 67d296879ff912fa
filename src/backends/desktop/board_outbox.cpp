/*
 * Keeps the player's account and a queue of messages for the board server in one SQLite database,
 * so both can outlast a run of the game. The constructor opens the database and creates its
 * tables, falling back to a temporary one when the file cannot be used. Messages are appended with
 * `add`, read oldest first with `first`, and stay queued until `remove` is called with their id.
 * Each of these calls holds `mutex_` for its whole length, since the main thread and the network
 * thread share the one connection.
 */
#include "backends/desktop/board_outbox.hpp"

#include <sqlite3.h>

#include <system_error>

#include "engine/log.hpp"
#include "engine/sqlite_file.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The CHECK limits the account table to one row. AUTOINCREMENT stops ids from being reused: after
// items 1 and 2 are sent and deleted, the next is 3, so an id held by a caller cannot come to mean
// a newer item.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS account(id INTEGER PRIMARY KEY CHECK(id = 1), account TEXT NOT NULL, "
    "token TEXT NOT NULL, name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
    "body BLOB NOT NULL);";

// The length is passed because a string_view need not end in a zero byte; SQLITE_TRANSIENT makes
// SQLite take its own copy.
bool bindText(sqlite3_stmt* s, int index, std::string_view text) {
    return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

}  // namespace

BoardOutbox::BoardOutbox(fs::path file) : file_(std::move(file)) {
    if (!file_.empty() && file_.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(file_.parent_path(), ec);
    }
    SqliteOpenResult opened = openSqliteFile(file_, db_);
    // A damaged file is closed before it is moved, then a second open at the same path starts
    // afresh. Other failures leave the file where it is.
    if (!opened.ok && opened.damaged && !file_.empty()) {
        closeSqliteKeepingWal(db_);
        moveSqliteFileAside(file_, "board");
        opened = openSqliteFile(file_, db_);
    }
    if (!opened.ok || !exec(kCreate)) {
        log().error("board: cannot keep reports in " + file_.string() + " (" + opened.problem +
                    "); they are sent only while the game runs");
        // The empty path asks for a database without a file, so the queue still works during this
        // run.
        closeSqliteKeepingWal(db_);
        opened = openSqliteFile({}, db_);
        if (!opened.ok || !exec(kCreate)) closeSqliteKeepingWal(db_);
    }
    if (!file_.empty()) {
        std::error_code ec;
        // The file holds the account's token: its owner alone reads it.
        fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
    }
}

BoardOutbox::~BoardOutbox() {
    if (db_) sqlite3_close_v2(db_);
}

// Takes no lock: only the constructor calls it, before another thread can use the object.
bool BoardOutbox::exec(const char* sql) {
    if (!db_) return false;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    log().error(std::string("board: outbox: ") + sqlite3_errmsg(db_));
    return false;
}

std::optional<BoardAccount> BoardOutbox::account() {
    std::lock_guard lock(mutex_);
    if (!db_) return std::nullopt;
    SqliteStatement s;
    if (sqlite3_prepare_v2(db_, "SELECT account, token, name FROM account WHERE id = 1", -1, &s.handle,
                           nullptr) != SQLITE_OK ||
        sqlite3_step(s.handle) != SQLITE_ROW)
        return std::nullopt;
    return BoardAccount{sqliteColumnText(s.handle, 0), sqliteColumnText(s.handle, 1),
                        sqliteColumnText(s.handle, 2)};
}

// Always writes row 1, so a new account or name replaces the kept one.
bool BoardOutbox::saveAccount(const BoardAccount& account) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    SqliteStatement s;
    const bool ok = sqlite3_prepare_v2(
                        db_, "INSERT OR REPLACE INTO account(id, account, token, name) VALUES(1, ?1, ?2, ?3)",
                        -1, &s.handle, nullptr) == SQLITE_OK &&
                    bindText(s.handle, 1, account.account) && bindText(s.handle, 2, account.token) &&
                    bindText(s.handle, 3, account.name) && sqlite3_step(s.handle) == SQLITE_DONE;
    return ok;
}

bool BoardOutbox::forgetAccount() {
    std::lock_guard lock(mutex_);
    return db_ && sqlite3_exec(db_, "DELETE FROM account", nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<int64_t> BoardOutbox::add(std::string_view kind, std::string_view body) {
    std::lock_guard lock(mutex_);
    if (!db_) return std::nullopt;
    SqliteStatement s;
    const bool ok = sqlite3_prepare_v2(db_, "INSERT INTO outbox(kind, body) VALUES(?1, ?2)", -1, &s.handle,
                                       nullptr) == SQLITE_OK &&
                    bindText(s.handle, 1, kind) &&
                    sqlite3_bind_blob(s.handle, 2, body.data(), static_cast<int>(body.size()),
                                      SQLITE_TRANSIENT) == SQLITE_OK &&
                    sqlite3_step(s.handle) == SQLITE_DONE;
    // The error text belongs to the connection, so it is read while the lock is still held.
    if (!ok) {
        log().error(std::string("board: cannot keep a report to send: ") + sqlite3_errmsg(db_));
        return std::nullopt;
    }
    // This is the connection's latest insert; without the lock another thread's `add` could change
    // it first.
    return sqlite3_last_insert_rowid(db_);
}

// Leaves the item in place, so one whose sending is cut short is offered again.
std::optional<BoardOutbox::Item> BoardOutbox::first() {
    std::lock_guard lock(mutex_);
    if (!db_) return std::nullopt;
    SqliteStatement s;
    if (sqlite3_prepare_v2(db_, "SELECT id, kind, body FROM outbox ORDER BY id LIMIT 1", -1, &s.handle,
                           nullptr) != SQLITE_OK ||
        sqlite3_step(s.handle) != SQLITE_ROW)
        return std::nullopt;
    const void* bytes = sqlite3_column_blob(s.handle, 2);
    const int size = sqlite3_column_bytes(s.handle, 2);
    return Item{sqlite3_column_int64(s.handle, 0), sqliteColumnText(s.handle, 1),
                std::string(static_cast<const char*>(bytes), static_cast<size_t>(size))};
}

// True means the statement ran, even if no item had this id.
bool BoardOutbox::remove(int64_t id) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    SqliteStatement s;
    return sqlite3_prepare_v2(db_, "DELETE FROM outbox WHERE id = ?1", -1, &s.handle, nullptr) == SQLITE_OK &&
           sqlite3_bind_int64(s.handle, 1, id) == SQLITE_OK && sqlite3_step(s.handle) == SQLITE_DONE;
}

// Gives 0 for a failed query as well as for an empty queue.
int64_t BoardOutbox::size() {
    std::lock_guard lock(mutex_);
    if (!db_) return 0;
    SqliteStatement s;
    if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM outbox", -1, &s.handle, nullptr) != SQLITE_OK ||
        sqlite3_step(s.handle) != SQLITE_ROW)
        return 0;
    return sqlite3_column_int64(s.handle, 0);
}

}  // namespace engine
