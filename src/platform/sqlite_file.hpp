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

/// Column `column` of the row `statement` stands on, as text ("" for NULL); only after a step gave
/// SQLITE_ROW.
std::string sqliteColumnText(sqlite3_stmt* statement, int column);

/// The current UTC time to the second, safe in a file name: 20261222T214500Z.
std::string utcFileStamp();

/// True when anything, even a dangling link, stands at `path`.
bool pathPresent(const std::filesystem::path& path);

/// True when SQLite's result `code` (primary or extended) says another connection holds the file.
bool sqliteInUse(int code);

/// What `openSqliteFile` found. On failure `problem` is "<step>: <SQLite's message>" with SQLite's result
/// `code`, or, when SQLite worked but the file is damaged (quick_check did not answer ok), the reason alone
/// with `code` SQLITE_OK.
struct SqliteOpenResult {
    bool ok = false;
    std::string problem;
    int code = 0;
    /// What journal_mode=WAL answered: "wal", another mode when WAL is refused, "" in memory.
    std::string journalMode;
};

/// Opens `file` read-write (created if missing; in memory when `file` is empty) with extended result codes,
/// checks it with PRAGMA quick_check and, for a file, sets journal_mode=WAL and synchronous=FULL. On failure
/// `db` may hold a half-open handle for the caller to close.
SqliteOpenResult openSqliteFile(const std::filesystem::path& file, sqlite3*& db);

/// Closes `db` (if any) without the checkpoint that would fold and delete its -wal, and sets it to null;
/// for a connection whose file is about to be moved aside or left to another copy of the game.
void closeSqliteKeepingWal(sqlite3*& db);

/// Moves `file` and its -wal, -shm and -journal companions to `<file>.broken-<UTC stamp>` (`-2`, `-3`, ...
/// added when that name is taken), logging "<logTag>: cannot move <path> aside (...)" for each that fails.
/// Returns the new name, or "" when none of them existed. Only with every connection to `file` closed.
std::string moveSqliteFileAside(const std::filesystem::path& file, std::string_view logTag);

}  // namespace ad
