#include "engine/sqlite_file.hpp"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/log.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Everything SQLite may leave beside the database; they only make sense together.
constexpr std::array<const char*, 4> kCompanions = {"", "-wal", "-shm", "-journal"};

// A file: URI for `file` with every byte outside the unreserved set escaped, so no character of the path can
// add a query parameter of its own.
std::string fileUri(const fs::path& file, std::string_view query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

}  // namespace

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(handle);
}

std::string sqliteColumnText(sqlite3_stmt* statement, int column) {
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
    return fs::exists(fs::symlink_status(path, ec));
}

bool sqliteInUse(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool sqliteDamaged(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

SqliteOpenResult openSqliteFile(const fs::path& file, sqlite3*& db, SqliteAccess access) {
    SqliteOpenResult result;
    // Reads SQLite's message before anything else can replace it.
    auto fail = [&](int rc, const std::string& step) {
        result.problem = step + ": " + sqlite3_errmsg(db);
        result.code = rc;
        result.damaged = sqliteDamaged(rc);
        return result;
    };
    std::string path = file.empty() ? ":memory:" : file.string();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (!file.empty() && access != SqliteAccess::ReadWrite) {
        flags = SQLITE_OPEN_READONLY;
        if (access == SqliteAccess::Immutable) {
            flags |= SQLITE_OPEN_URI;
            path = fileUri(file, "immutable=1");
        }
    }
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "open");
    sqlite3_extended_result_codes(db, 1);
    // The file is outside input: triggers and views stored in it never run, functions in its schema are not
    // trusted, and statements cannot write the schema behind SQLite's back.
    const std::pair<int, int> kHardening[] = {{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                              {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                                              {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                              {SQLITE_DBCONFIG_DEFENSIVE, 1}};
    for (const auto& [option, value] : kHardening) {
        rc = sqlite3_db_config(db, option, value, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "db_config");
    }
    // Another copy of the game writing at the same moment makes us wait a little, not fail at once.
    sqlite3_busy_timeout(db, kSqliteBusyTimeoutMs);
    {
        // The first statement reads the header: garbage shows up here as SQLITE_NOTADB.
        SqliteStatement check;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.handle, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(check.handle);
        if (rc != SQLITE_ROW) return fail(rc, "quick_check");
        const std::string answer = sqliteColumnText(check.handle, 0);
        if (answer != "ok") {
            result.problem = "quick_check answered: " + answer;
            result.damaged = true;
            return result;
        }
    }
    if (!file.empty() && access == SqliteAccess::ReadWrite) {
        // WAL plus synchronous=FULL: a committed transaction survives a kill or a power cut.
        SqliteStatement mode;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode.handle, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(mode.handle);
        if (rc != SQLITE_ROW) return fail(rc, "journal_mode");
        result.journalMode = sqliteColumnText(mode.handle, 0);
        rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "synchronous");
    }
    result.ok = true;
    return result;
}

void closeSqliteKeepingWal(sqlite3*& db) {
    if (!db) return;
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
    auto taken = [](const std::string& name) {
        for (const char* suffix : kCompanions)
            if (pathPresent(name + suffix)) return true;
        return false;
    };
    for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

    std::vector<const char*> moved;
    for (const char* suffix : kCompanions) {
        const fs::path from = file.string() + suffix;
        if (!pathPresent(from)) continue;
        std::error_code ec;
        fs::rename(from, target + suffix, ec);
        if (!ec) {
            moved.push_back(suffix);
            continue;
        }
        log().error(std::string(logTag) + ": cannot move " + from.string() + " aside (" + ec.message() + ")");
        // A database without its -wal (or a -wal beside another database) is worse than both left in place.
        for (const char* back : moved) fs::rename(target + back, file.string() + back, ec);
        return {};
    }
    return target;
}

}  // namespace engine
