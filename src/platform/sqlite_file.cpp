/*
 * Opens, checks and closes SQLite files, and renames a broken one out of the way together with its
 * side files. A caller whose open failed still holds the handle and must close it before moving
 * the file. Closing keeps the write-ahead log on disk, so the moved set still holds commits that
 * had not reached the main file.
 */
#include "platform/sqlite_file.hpp"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "platform/log.hpp"

namespace ad {

namespace fs = std::filesystem;

namespace {

// Everything SQLite may leave beside the database; they only make sense together.
constexpr std::array<const char*, 4> kCompanions = {"", "-wal", "-shm", "-journal"};

}  // namespace

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(handle);
}

std::string sqliteColumnText(sqlite3_stmt* statement, int column) {
    // The text is fetched before its length, since the fetch may convert the value and the byte
    // count then refers to the converted form.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text) return {};
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

std::string utcFileStamp() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

bool pathPresent(const fs::path& path) {
    std::error_code ec;
    // Looks at the link itself rather than its target. A path whose status cannot be read counts
    // as absent.
    return fs::exists(fs::symlink_status(path, ec));
}

bool sqliteInUse(int code) {
    // Extended codes keep the primary one in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

SqliteOpenResult openSqliteFile(const fs::path& file, sqlite3*& db) {
    SqliteOpenResult result;
    // Reads SQLite's message before anything else can replace it.
    auto fail = [&](int rc, const std::string& step) {
        result.problem = step + ": " + sqlite3_errmsg(db);
        result.code = rc;
        return result;
    };
    const std::string path = file.empty() ? ":memory:" : file.string();
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "open");
    sqlite3_extended_result_codes(db, 1);
    {
        // The first statement reads the header: garbage shows up here as SQLITE_NOTADB.
        SqliteStatement check;
        // The statement lives in its own block because it must be finalized before the switch to
        // WAL, which SQLite refuses while a read is still open.
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.handle, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(check.handle);
        // Catches a failed prepare as well, since rc then holds that error instead of a row.
        if (rc != SQLITE_ROW) return fail(rc, "quick_check");
        const std::string answer = sqliteColumnText(check.handle, 0);
        if (answer != "ok") {
            // The code stays 0 here, so sqliteInUse does not take damage for a lock.
            result.problem = "quick_check answered: " + answer;
            return result;
        }
    }
    if (!file.empty()) {
        // WAL plus synchronous=FULL: a committed transaction survives a kill or a power cut.
        SqliteStatement mode;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode.handle, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(mode.handle);
        if (rc != SQLITE_ROW) return fail(rc, "journal_mode");
        // SQLite answers with the mode now in force, which need not be WAL, and a different answer
        // does not fail the open.
        result.journalMode = sqliteColumnText(mode.handle, 0);
        rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "synchronous");
    }
    result.ok = true;
    return result;
}

void closeSqliteKeepingWal(sqlite3*& db) {
    if (!db) return;
    // Closing the last connection would otherwise checkpoint the log into the database and delete
    // it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // close_v2 also copes with a handle that failed to open.
    sqlite3_close_v2(db);
    db = nullptr;
}

std::string moveSqliteFileAside(const fs::path& file, std::string_view logTag) {
    bool any = false;
    for (const char* suffix : kCompanions) any |= pathPresent(file.string() + suffix);
    if (!any) return {};

    // Never overwrite an earlier broken file: it may be the one someone wants to look at.
    const std::string base = file.string() + ".broken-" + utcFileStamp();
    std::string target = base;
    // A name is free only if none of the four files exists under it, because the moved set must
    // share one base name.
    auto taken = [](const std::string& name) {
        for (const char* suffix : kCompanions)
            if (pathPresent(name + suffix)) return true;
        return false;
    };
    // Two moves within the same second give the plain stamp first and then the stamp with "-2".
    for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

    for (const char* suffix : kCompanions) {
        const fs::path from = file.string() + suffix;
        // Side files are often absent, which is no error.
        if (!pathPresent(from)) continue;
        std::error_code ec;
        // A failed rename is logged and the remaining files are still tried.
        fs::rename(from, target + suffix, ec);
        if (ec)
            log().error(std::string(logTag) + ": cannot move " + from.string() + " aside (" + ec.message() +
                        ")");
    }
    return target;
}

}  // namespace ad
