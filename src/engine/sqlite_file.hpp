#pragma once

#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// A prepared statement finalized when it goes out of scope, so a connection never closes with a live one.
struct SqliteStatement {
    sqlite3_stmt* handle = nullptr;
    SqliteStatement() = default;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();
};

/// Text of `column` in the current row ("" for NULL); only after a step answered SQLITE_ROW.
std::string sqliteColumnText(sqlite3_stmt* statement, int column);

/// The current UTC time to the second, safe in a file name: 20261222T214500Z.
std::string utcFileStamp();

/// True when anything, even a dangling link, stands at `path`.
bool pathPresent(const std::filesystem::path& path);

/// True when a result `code` (primary or extended) means another connection holds the file (BUSY, LOCKED).
bool sqliteInUse(int code);

/// True when a result `code` (primary or extended) means the file's content is damaged (CORRUPT, NOTADB).
bool sqliteDamaged(int code);

/// How long a statement waits for a lock another connection holds before it answers SQLITE_BUSY.
inline constexpr int kSqliteBusyTimeoutMs = 3000;

/// How `openSqliteFile` opens a file on disk.
enum class SqliteAccess {
    ReadWrite,  ///< creates the file when missing; WAL and synchronous=FULL
    ReadOnly,   ///< reads the file and its -wal; needs the -shm to exist or be creatable
    Immutable,  ///< reads the main file alone, ignoring any -wal: the last resort in a read-only folder
};

/// What `openSqliteFile` found.
struct SqliteOpenResult {
    /// False on failure; `db` may then hold a half-open handle for the caller to close.
    bool ok = false;
    /// "<step>: <SQLite's message>", or the reason alone when SQLite worked but quick_check found damage.
    std::string problem;
    /// The failure was the file's content (corrupt, not a database), not the disk, the folder or a lock.
    bool damaged = false;
    /// SQLite's extended result code of the failed step; SQLITE_OK when it was not SQLite that failed.
    int code = 0;
    /// What journal_mode=WAL answered: "wal", another mode when WAL is refused, "" in memory.
    std::string journalMode;
};

/// Opens `file` (in memory when empty) with a busy timeout and runs quick_check; a file opened read-write is
/// created when missing and gets WAL and synchronous=FULL.
SqliteOpenResult openSqliteFile(const std::filesystem::path& file, sqlite3*& db,
                                SqliteAccess access = SqliteAccess::ReadWrite);

/// Closes `db` (may be half-open or null) without checkpointing, so its -wal stays; sets it to null.
void closeSqliteKeepingWal(sqlite3*& db);

/// Moves closed `file` and its -wal/-shm/-journal together to an unused `<file>.broken-<UTC stamp>[-n]` and
/// returns that name; "" when there was nothing to move or a move failed (logged; the set then stays in
/// place).
std::string moveSqliteFileAside(const std::filesystem::path& file, std::string_view logTag);

}  // namespace engine
