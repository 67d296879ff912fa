#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine::board {

/// A failure of the database (unreachable, locked too long, a statement refused). The board answers it
/// with "storage unavailable" and books nothing: the statements of a failed transaction are rolled back.
class DatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// One parameter of a statement. Statements name them $1, $2, … in both SQLite and PostgreSQL, and only
/// ever as parameters: nothing from outside is pasted into SQL text.
struct SqlValue {
    enum class Kind { Int, Text, Blob } kind = Kind::Int;
    int64_t number = 0;
    std::string text;

    static SqlValue integer(int64_t n) { return {Kind::Int, n, {}}; }
    static SqlValue string(std::string s) { return {Kind::Text, 0, std::move(s)}; }
    static SqlValue blob(std::string bytes) { return {Kind::Blob, 0, std::move(bytes)}; }
};

/// The rows of a statement, each column as text (blobs as their bytes; NULL as nullopt).
struct SqlResult {
    std::vector<std::vector<std::optional<std::string>>> rows;
    /// Rows written by an INSERT, UPDATE or DELETE.
    int64_t changed = 0;

    int64_t integer(size_t row, size_t column) const;
    const std::string& text(size_t row, size_t column) const;
};

enum class SqlDialect { Sqlite, Postgres };

/// One connection. Statements are prepared once per connection and reused. Not thread-safe: a connection
/// serves one request at a time (see ConnectionPool).
class Database {
  public:
    virtual ~Database() = default;
    virtual SqlDialect dialect() const = 0;
    /// Runs one statement with its parameters; throws DatabaseError.
    virtual SqlResult run(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    /// Runs a script of statements without parameters (the schema); throws DatabaseError.
    virtual void script(const std::string& sql) = 0;
    /// Starts a transaction that takes the write lock at once (SQLite) or a plain one (PostgreSQL).
    virtual void begin() = 0;
};

/// Opens a SQLite file (created when missing, WAL); throws DatabaseError.
std::unique_ptr<Database> openSqlite(const std::filesystem::path& file);
/// Connects to PostgreSQL with a libpq connection string or postgresql:// URL; throws DatabaseError.
std::unique_ptr<Database> openPostgres(const std::string& url);

/// A fixed set of connections shared by the server's threads; a request borrows one for its length.
class ConnectionPool {
  public:
    using Opener = std::function<std::unique_ptr<Database>()>;
    /// Opens `size` connections now (throws DatabaseError when the first cannot be opened).
    ConnectionPool(Opener open, int size);

    /// A borrowed connection, handed back when it goes out of scope. A connection that failed is replaced
    /// by a fresh one on the next borrow.
    class Lease {
      public:
        Lease(ConnectionPool& pool, std::unique_ptr<Database> db) : pool_(pool), db_(std::move(db)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        Database& operator*() { return *db_; }
        Database* operator->() { return db_.get(); }
        /// The connection is dropped instead of reused (after an error that may have broken it).
        void discard() { broken_ = true; }

      private:
        ConnectionPool& pool_;
        std::unique_ptr<Database> db_;
        bool broken_ = false;
    };

    Lease borrow();
    SqlDialect dialect() const { return dialect_; }

  private:
    Opener open_;
    SqlDialect dialect_ = SqlDialect::Sqlite;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Database>> idle_;
    int missing_ = 0;  // connections dropped and not yet reopened
};

/// Runs `work` in a transaction on a borrowed connection: committed when it returns, rolled back when it
/// throws (the exception goes on). A connection that failed is not reused.
template <class Work>
auto transaction(ConnectionPool& pool, Work&& work) {
    ConnectionPool::Lease db = pool.borrow();
    try {
        db->begin();
        auto result = work(*db);
        db->run("COMMIT");
        return result;
    } catch (...) {
        try {
            db->run("ROLLBACK");
        } catch (...) {
        }
        db.discard();
        throw;
    }
}

}  // namespace engine::board
