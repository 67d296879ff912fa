/*
 * Gives SQLite and PostgreSQL one shared behaviour behind `Database` and lends their connections
 * to the server's threads. A statement goes through `run`, which fetches its prepared form from a
 * per-connection cache, binds the parameters, and copies the rows into text cells, so both
 * databases hand back the same kind of result. Failures reported by either library are thrown as
 * `DatabaseError` with the library's own message. The pool counts a connection as idle, lent or
 * missing; a lease moves it between these states, and a missing one is opened again on a later
 * borrow.
 */
#include "board/database.hpp"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <map>

namespace engine::board {

// A NULL cell, text without a leading number and a number beyond 64 bits all throw
// `DatabaseError`. A row or column out of range throws `std::out_of_range` from `at` instead.
int64_t SqlResult::integer(size_t row, size_t column) const {
    const std::optional<std::string>& cell = rows.at(row).at(column);
    int64_t value = 0;
    if (!cell || std::from_chars(cell->data(), cell->data() + cell->size(), value).ec != std::errc())
        throw DatabaseError("a number column holds something else");
    return value;
}

const std::string& SqlResult::text(size_t row, size_t column) const {
    // The result is a reference, so a NULL cell needs an empty string that outlives the call.
    // Callers that must tell NULL from empty text have to look at `rows` themselves.
    static const std::string empty;
    const std::optional<std::string>& cell = rows.at(row).at(column);
    return cell ? *cell : empty;
}

// ---------------------------------------------------------------------------------------------------------

namespace {

class SqliteDatabase : public Database {
  public:
    explicit SqliteDatabase(const std::filesystem::path& file) {
        // An empty path gives a database in memory, private to this one connection: a pool of
        // several would hold several unrelated databases.
        const std::string name = file.empty() ? ":memory:" : file.string();
        if (sqlite3_open_v2(name.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // SQLite usually leaves a handle even when opening fails. Its message is copied before
            // the close that frees it, and the close is done here because a throwing constructor
            // never reaches the destructor.
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close_v2(db_);
            throw DatabaseError("cannot open " + name + ": " + why);
        }
        // Set before the script below, since switching to WAL can itself meet a lock held by
        // another connection to the same file. A locked statement retries for up to 5000 ms before
        // it fails.
        sqlite3_busy_timeout(db_, 5000);
        script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    }
    ~SqliteDatabase() override {
        // Statements go first: `sqlite3_close_v2` keeps a connection half alive while statements
        // of it remain.
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close_v2(db_);
    }

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }

    void script(const std::string& sql) override {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The message is SQLite's own allocation, so it is copied into a string and then freed
            // before the throw.
            const std::string why = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw DatabaseError(why);
        }
    }

    // Waiting for other writers happens here, within the busy timeout. A plain BEGIN would take
    // the write lock at the first write, where a transaction that has already read can be refused
    // without any wait.
    void begin() override { run("BEGIN IMMEDIATE", {}); }

    SqlResult run(const std::string& sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* statement = prepared(sql);
        // The statement comes from the cache and may still carry the state and values of its last
        // use; bindings survive a reset, so they are cleared separately.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite treats `$1` as a name and numbers names by first appearance: in "SET a = $2
            // WHERE b = $1", `$2` has index 1 and `$1` index 2. Looking the name up keeps
            // `params[0]` with `$1`. A parameter the statement doesn't mention is skipped.
            const int index = sqlite3_bind_parameter_index(statement, ("$" + std::to_string(i + 1)).c_str());
            if (index == 0) continue;
            const SqlValue& v = params[i];
            int rc = SQLITE_OK;
            if (v.kind == SqlValue::Kind::Int)
                rc = sqlite3_bind_int64(statement, index, v.number);
            else if (v.kind == SqlValue::Kind::Text)
                rc = sqlite3_bind_text(statement, index, v.text.data(), static_cast<int>(v.text.size()),
                                       SQLITE_TRANSIENT);
            else
                rc = sqlite3_bind_blob(statement, index, v.text.data(), static_cast<int>(v.text.size()),
                                       SQLITE_TRANSIENT);
            if (rc != SQLITE_OK) fail("bind");
        }
        SqlResult result;
        const int columns = sqlite3_column_count(statement);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            auto& row = result.rows.emplace_back();
            for (int c = 0; c < columns; ++c) {
                // The type is asked before the value is read, because reading may convert the cell
                // and its type is then undefined.
                if (sqlite3_column_type(statement, c) == SQLITE_NULL) {
                    row.emplace_back(std::nullopt);
                    continue;
                }
                // Reading a number as a blob first turns it into text, so 42 arrives as "42",
                // which `SqlResult::integer` parses again. The size must be asked after this
                // conversion, not before.
                const void* bytes = sqlite3_column_blob(statement, c);
                const int size = sqlite3_column_bytes(statement, c);
                row.emplace_back(std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)));
            }
        }
        if (rc != SQLITE_DONE) {
            // Ends the failed statement so that it keeps no lock while it stays in the cache; the
            // error message is still there for `fail`.
            sqlite3_reset(statement);
            fail("step");
        }
        result.changed = sqlite3_changes64(db_);
        sqlite3_reset(statement);
        return result;
    }

  private:
    // The key is the exact SQL text and entries stay until the connection closes, so values belong
    // in parameters: pasted into the text, each would add a statement.
    sqlite3_stmt* prepared(const std::string& sql) {
        auto found = statements_.find(sql);
        if (found != statements_.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
            SQLITE_OK)
            fail("prepare");
        statements_.emplace(sql, statement);
        return statement;
    }
    // Reads the connection's latest error, so it has to be called before another SQLite call
    // replaces it.
    [[noreturn]] void fail(const char* step) {
        throw DatabaseError(std::string(step) + ": " + sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

// ---------------------------------------------------------------------------------------------------------

constexpr Oid kByteaOid = 17;

// PostgreSQL's text form of bytea: "\x" then two hex digits a byte.
std::string decodeBytea(const char* text, size_t size) {
    // For example `\x4a6f` has size 6 and gives two bytes: 4*16+10 = 74 and 6*16+15 = 111, "Jo". A
    // bare `\x` is an empty blob. The server's older escape format lacks the prefix and is
    // refused.
    if (size < 2 || text[0] != '\\' || text[1] != 'x') throw DatabaseError("unexpected bytea output");
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw DatabaseError("unexpected bytea output");
    };
    std::string bytes;
    bytes.reserve((size - 2) / 2);
    for (size_t i = 2; i + 1 < size; i += 2)
        bytes += static_cast<char>(nibble(text[i]) * 16 + nibble(text[i + 1]));
    return bytes;
}

class PostgresDatabase : public Database {
  public:
    explicit PostgresDatabase(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
            // The connection string may hold a password: name the server's answer, never the string.
            const std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw DatabaseError("cannot connect to PostgreSQL: " + why);
        }
        // Notices, such as those of IF NOT EXISTS on a table already there, would otherwise be
        // printed to stderr by libpq.
        script("SET client_min_messages = warning");
    }
    ~PostgresDatabase() override { PQfinish(conn_); }

    SqlDialect dialect() const override { return SqlDialect::Postgres; }

    // Without explicit transaction commands in it, PostgreSQL runs the whole script as one
    // transaction, so a failing statement undoes those before it.
    void script(const std::string& sql) override { check(PQexec(conn_, sql.c_str()), "script"); }

    void begin() override { run("BEGIN", {}); }

    SqlResult run(const std::string& sql, const std::vector<SqlValue>& params) override {
        const std::string& name = prepared(sql, params.size());
        // Owns the digits that `values` points to until the call is made. It is sized up front
        // because growing it would move short strings and leave those pointers dangling.
        std::vector<std::string> numbers(params.size());
        std::vector<const char*> values(params.size());
        std::vector<int> lengths(params.size()), formats(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const SqlValue& v = params[i];
            if (v.kind == SqlValue::Kind::Int) {
                numbers[i] = std::to_string(v.number);
                values[i] = numbers[i].c_str();
            } else {
                values[i] = v.text.data();
                lengths[i] = static_cast<int>(v.text.size());
                // Format 1 sends raw bytes, for which libpq uses the length; format 0 is text,
                // read up to its terminating NUL, with the length ignored.
                formats[i] = v.kind == SqlValue::Kind::Blob ? 1 : 0;
                // Text must not hold NUL bytes for libpq: such text is refused before it gets here.
            }
        }
        PGresult* res = PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(),
                                       lengths.data(), formats.data(), 0);
        // The result is kept because the rows are read from it below; on an error `check` frees it
        // before throwing.
        check(res, "statement", /*keep=*/true);
        SqlResult result;
        const int rows = PQntuples(res), columns = PQnfields(res);
        result.rows.resize(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // `PQgetvalue` returns an empty string for NULL too, so the two must be told apart
                // here.
                if (PQgetisnull(res, r, c)) {
                    result.rows[r].emplace_back(std::nullopt);
                    continue;
                }
                const char* text = PQgetvalue(res, r, c);
                const size_t size = static_cast<size_t>(PQgetlength(res, r, c));
                if (PQftype(res, c) == kByteaOid)
                    result.rows[r].emplace_back(decodeBytea(text, size));
                else
                    result.rows[r].emplace_back(std::string(text, size));
            }
        // Statements without a row count, such as BEGIN, give an empty string here, which
        // `std::stoll` would throw on; they count as 0.
        const char* changed = PQcmdTuples(res);
        result.changed = changed && *changed ? std::stoll(changed) : 0;
        PQclear(res);
        return result;
    }

  private:
    const std::string& prepared(const std::string& sql, size_t count) {
        auto found = names_.find(sql);
        if (found != names_.end()) return found->second;
        // Names run s0, s1, s2 and stay unique because entries are never removed. A failed prepare
        // adds no entry, so its name is free for the next. The returned reference stays valid, as
        // a map doesn't move its entries.
        std::string name = "s" + std::to_string(names_.size());
        check(PQprepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(count), nullptr), "prepare");
        return names_.emplace(sql, std::move(name)).first->second;
    }
    void check(PGresult* res, const char* step, bool keep = false) {
        // libpq returns a null result when it runs out of memory or cannot send; the reason is
        // then found on the connection. `PQclear` accepts null.
        const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            if (!keep) PQclear(res);
            return;
        }
        const std::string why = res ? PQresultErrorMessage(res) : PQerrorMessage(conn_);
        PQclear(res);
        throw DatabaseError(std::string(step) + ": " + why);
    }

    PGconn* conn_;
    std::map<std::string, std::string> names_;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::filesystem::path& file) {
    return std::make_unique<SqliteDatabase>(file);
}

std::unique_ptr<Database> openPostgres(const std::string& url) {
    return std::make_unique<PostgresDatabase>(url);
}

// ---------------------------------------------------------------------------------------------------------

ConnectionPool::ConnectionPool(Opener open, int size) : open_(std::move(open)) {
    // At least one connection is opened, so `front()` below exists. If one of the openings throws,
    // the constructor fails and the earlier connections are closed.
    for (int i = 0; i < std::max(size, 1); ++i) idle_.push_back(open_());
    dialect_ = idle_.front()->dialect();
}

// Idle, lent and missing connections together keep the size given at the start. With none idle or
// missing, the caller waits without a time limit for a lease to end.
ConnectionPool::Lease ConnectionPool::borrow() {
    std::unique_lock lock(mutex_);
    returned_.wait(lock, [&] { return !idle_.empty() || missing_ > 0; });
    if (!idle_.empty()) {
        std::unique_ptr<Database> db = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(db));
    }
    // The slot is claimed under the lock, so two threads can't reopen the same one. Connecting may
    // be slow and is done unlocked, leaving other threads able to borrow and return.
    --missing_;
    lock.unlock();
    try {
        return Lease(*this, open_());
    } catch (...) {
        lock.lock();
        // Gives the slot back and wakes a waiter, which may try to open it in turn; otherwise a
        // failed opening would shrink the pool for good.
        ++missing_;
        returned_.notify_one();
        throw;
    }
}

// The pool must outlive its leases. A discarded connection is closed after this body, when `db_`
// is destroyed and the lock is already released, so a slow close holds nobody up.
ConnectionPool::Lease::~Lease() {
    std::lock_guard lock(pool_.mutex_);
    if (broken_ || !db_)
        ++pool_.missing_;
    else
        pool_.idle_.push_back(std::move(db_));
    pool_.returned_.notify_one();
}

}  // namespace engine::board
