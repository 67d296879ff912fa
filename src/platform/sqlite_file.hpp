#pragma once

#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ad {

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

/// What `openSqliteFile` found.
struct SqliteOpenResult {
    /// False on failure; `db` may then hold a half-open handle for the caller to close.
    bool ok = false;
    /// "<step>: <SQLite's message>", or the reason alone when SQLite worked but quick_check found damage.
    std::string problem;
    /// SQLite's extended result code of the failed step; SQLITE_OK when it was not SQLite that failed.
    int code = 0;
    /// What journal_mode=WAL answered: "wal", another mode when WAL is refused, "" in memory.
    std::string journalMode;
};

/// Opens or creates `file` (in memory when empty), runs quick_check; a file gets WAL and synchronous=FULL.
SqliteOpenResult openSqliteFile(const std::filesystem::path& file, sqlite3*& db);

/// Closes `db` (may be half-open or null) without checkpointing, so its -wal stays; sets it to null.
void closeSqliteKeepingWal(sqlite3*& db);

/// Moves closed `file` and its -wal/-shm/-journal to an unused `<file>.broken-<UTC stamp>[-n]` ("" if none).
std::string moveSqliteFileAside(const std::filesystem::path& file, std::string_view logTag);

}  // namespace ad
