/*
 * Holds typed entries in a map and mirrors them to one SQLite table. Construction settles the
 * session's mode: it tries to open for writing, replaces a file whose content is unusable, or
 * falls back to reading only, and a successful open loads the rows into the map. Getters read the
 * map alone; setters change it and note the key as dirty, and flush writes the dirty keys in one
 * transaction. Each failed open or write leaves its reason in problem_, inUse_ and damaged_, which
 * the caller must use before the next open clears them.
 */
#include "engine/settings_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/sqlite_file.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The value column declares no type, so SQLite keeps the type that was bound: 3.0 stays a real.
// The loader relies on this when it compares each value's storage type with its kind.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN "
    "('int','float','string')), value NOT NULL)";
// Odd rows named one by one in the log; the rest are counted in one line.
constexpr int kOddRowsNamed = 10;
constexpr const char* kPut = "INSERT OR REPLACE INTO entries(key, kind, value) VALUES(?1, ?2, ?3)";

// The index is that of the Value variant, so this order must follow its alternatives: index 1 is
// float. Reordering one without the other would label rows with the wrong kind, and the loader
// would then turn them down.
const char* kindName(int index) {
    static constexpr std::array<const char*, 3> names = {"int", "float", "string"};
    return names[static_cast<size_t>(index)];
}

const char* sqlTypeName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "integer";
        case SQLITE_FLOAT:
            return "real";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "blob";
        default:
            return "null";
    }
}

}  // namespace

// With file_ empty and db_ null, saves() is false, setters track no dirty keys and flush returns
// at once.
SettingsStore::SettingsStore() = default;

// The branches go from most to least able: writable, started over, read-only, empty. Each one that
// cannot save leaves the getters and setters working in memory and logs a single line for the
// session.
SettingsStore::SettingsStore(const fs::path& dataDir) : file_(dataDir / "settings.sqlite3") {
    std::error_code ec;
    // A failure here is logged but does not end construction; the open below decides what the
    // session can do.
    if (!dataDir.empty()) createPrivateFolders(dataDir, ec);
    if (ec) log().error("settings: cannot create the folder " + dataDir.string() + " (" + ec.message() + ")");

    const std::string name = file_.string();
    folderLock_ = std::make_unique<FolderLock>(dataDir);
    // With the lock taken, the file is opened for reading at most, and a missing one is not
    // created. Either way saves() is false: readOnly_ is set or db_ is null.
    if (folderLock_->state() == FolderLock::State::Taken) {
        // Two writers would each save their own copy of the progress over the other's.
        const bool shown = pathPresent(file_) && openReadOnly();
        if (!shown) close();
        log().error("settings: another copy of the game is using " + dataDir.string() + "; " +
                    (shown ? "showing the progress it holds" : "starting with empty settings") +
                    ", changes will not be saved this session");
        return;
    }
    // Success does not yet mean writable: open sets readOnly_ when SQLite could only get read
    // access, and the progress is loaded all the same.
    if (open(SqliteAccess::ReadWrite)) {
        if (readOnly_)
            log().error("settings: cannot write " + name +
                        " (the file is read-only); showing the progress it holds, changes will not be saved "
                        "this session");
        return;
    }
    // Closing the last connection would checkpoint and delete the -wal: keep it with the file.
    closeSqliteKeepingWal(db_);
    if (damaged_) {
        startOverDamaged();
        return;
    }
    // The file may be sound but out of reach for writing: a full disk, a read-only file or folder, a
    // permission, a lock. It is kept as it is; whatever can be read of it is shown.
    const std::string why = problem_;
    // This test must come before openReadOnly, whose open resets inUse_. A file locked elsewhere
    // gets no read-only attempt.
    if (inUse_) {
        log().error("settings: " + name + " is in use by another program (" + why +
                    "); starting with empty settings that will not be saved this session");
        return;
    }
    // The message uses the copy in why, since open clears problem_ and the reason the write failed
    // would be lost.
    if (pathPresent(file_) && openReadOnly()) {
        log().error("settings: cannot write " + name + " (" + why +
                    "); showing the progress it holds, changes will not be saved this session");
        return;
    }
    close();
    log().error("settings: cannot " + std::string(pathPresent(file_) ? "open " : "create ") + name + " (" +
                why + "); starting with empty settings that will not be saved this session");
}

// Tries the ordinary read-only mode first and the immutable one last. A failed open can leave its
// handle in db_, hence the close after each attempt. If both fail, problem_ describes the second.
bool SettingsStore::openReadOnly() {
    if (open(SqliteAccess::ReadOnly)) return true;
    close();
    // In a read-only folder a WAL database cannot even be read without a -shm; the main file alone can.
    if (open(SqliteAccess::Immutable)) return true;
    close();
    return false;
}

// Expects the database to be closed already and problem_ to say what was wrong with it. An empty
// target means the move failed; the file then stays where it is and no new one is created over it.
void SettingsStore::startOverDamaged() {
    const std::string name = file_.string();
    const std::string target = moveSqliteFileAside(file_, "settings");
    if (target.empty()) {
        log().error("settings: " + name + " is unusable (" + problem_ +
                    ") and could not be moved aside; starting with empty settings that will not be saved "
                    "this session");
        return;
    }
    log().error("settings: " + name + " is unusable (" + problem_ + "); moved it to " + target +
                " and starting with empty settings");
    // This open overwrites problem_, so the reason for the move had to be logged before it. A new
    // file that opens read-only counts as a failure too, as it could not save.
    if (open(SqliteAccess::ReadWrite) && !readOnly_) return;
    log().error("settings: cannot create " + name + " (" + problem_ +
                "); settings will not be saved this session");
    close();
}

SettingsStore::~SettingsStore() {
    // The destructor is the orderly quit; nothing may escape it.
    try {
        flush();
    } catch (...) {
    }
    // Runs even when flush threw. folderLock_ is a member, destroyed after this body, so the
    // database is closed before the lock object goes.
    close();
}

// Gives null both for an absent key and for an entry of another type; there is no conversion, so
// an int read as a float yields the caller's fallback. The pointer leads into entries_ and must
// not be kept across a write.
template <class T>
const T* SettingsStore::find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : std::get_if<T>(&it->second);
}

// The range limits what is read, not what is stored: with a range of 0..10, a stored 14 reads as
// 10 while the entry stays 14 and is not marked dirty. The fallback is returned without a range
// check.
int SettingsStore::getInt(std::string_view key, int fallback) const {
    const int* value = find<int>(key);
    if (!value) return fallback;
    const std::optional<IntRange> range = intRanges_ ? intRanges_(key) : std::nullopt;
    if (!range || (*value >= range->min && *value <= range->max)) return *value;
    const int clamped = std::clamp(*value, range->min, range->max);
    if (reportedRanges_.first(key))
        log().error("settings: '" + std::string(key) + "' holds " + std::to_string(*value) + " in " +
                    (file_.empty() ? std::string("memory") : file_.string()) + ", outside " +
                    std::to_string(range->min) + ".." + std::to_string(range->max) + "; read as " +
                    std::to_string(clamped));
    return clamped;
}

// The log memory is reset with the ranges, so a key already reported can be reported again under
// the new ones.
void SettingsStore::setIntRanges(std::function<std::optional<IntRange>(std::string_view key)> ranges) {
    intRanges_ = std::move(ranges);
    reportedRanges_.reset();
}

float SettingsStore::getFloat(std::string_view key, float fallback) const {
    const float* value = find<float>(key);
    return value ? *value : fallback;
}

std::string SettingsStore::getString(std::string_view key, std::string_view fallback) const {
    const std::string* value = find<std::string>(key);
    return value ? *value : std::string(fallback);
}

void SettingsStore::setInt(std::string_view key, int value) {
    set(key, value);
}

void SettingsStore::setFloat(std::string_view key, float value) {
    // SQLite binds NaN as NULL, which the NOT NULL column refuses: one NaN would fail every later flush.
    if (std::isnan(value)) {
        log().warning("settings: ignored NaN for '" + std::string(key) + "'");
        // The entry keeps the value it had. Infinities do pass, and the loader accepts them back.
        return;
    }
    set(key, value);
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    set(key, std::string(value));
}

// Replaces the type along with the value. dirty_ holds keys, not values, so setting a key to 1 and
// then 2 before a flush writes one row, holding 2.
void SettingsStore::set(std::string_view key, Value value) {
    entries_.insert_or_assign(std::string(key), std::move(value));
    // An in-memory store never flushes, so there is nothing to track.
    if (!file_.empty()) dirty_.emplace(key);
}

bool SettingsStore::hasKey(std::string_view key) const {
    return entries_.find(key) != entries_.end();
}

// Dirty keys can be dropped because cleared_ makes the next flush empty the table first. Keys set
// after this call become dirty again and are written after that deletion, in the same transaction.
void SettingsStore::deleteAll() {
    entries_.clear();
    dirty_.clear();
    cleared_ = !file_.empty();
}

// dirty_ and cleared_ are reset only after a commit, so a failed flush leaves the whole batch for
// the next one.
void SettingsStore::flush() {
    if (file_.empty() || (!cleared_ && dirty_.empty())) return;
    // The constructor has said once that this session does not save.
    if (!saves()) return;
    if (writePending()) {
        dirty_.clear();
        cleared_ = false;
        // Ends a run of failures: the success is announced once, and a later failure will be
        // logged afresh.
        if (flushFailing_) log().info("settings: saved to " + file_.string() + " again");
        flushFailing_ = false;
        return;
    }
    if (!flushFailing_)
        log().error("settings: could not save to " + file_.string() + " (" + problem_ +
                    "); the changes stay pending and are tried again at the next save");
    flushFailing_ = true;
    // Autocommit is off while a transaction is open, which is the case when a step after BEGIN
    // failed. Left open, it would make the next BEGIN fail. If BEGIN itself failed, there is
    // nothing to roll back.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Stops at the first error with the reason in problem_ and leaves any open transaction for flush
// to roll back. IMMEDIATE takes the write lock at the start, so a competing writer shows up here,
// before any row is written.
bool SettingsStore::writePending() {
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "begin");
    if (cleared_) {
        rc = sqlite3_exec(db_, "DELETE FROM entries", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "clear");
    }

    SqliteStatement put;
    rc = sqlite3_prepare_v2(db_, kPut, -1, &put.handle, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "prepare");
    for (const std::string& key : dirty_) {
        const auto it = entries_.find(key);
        if (it == entries_.end()) continue;  // deleteAll drops dirty keys too; nothing to write
        const Value& value = it->second;

        // A statement that has been stepped must be reset before it can take new bindings.
        sqlite3_reset(put.handle);
        // SQLITE_STATIC makes SQLite use these bytes without copying them. They belong to dirty_
        // and entries_, which must therefore not change inside this loop.
        rc = sqlite3_bind_text(put.handle, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(put.handle, 2, kindName(static_cast<int>(value.index())), -1,
                                   SQLITE_STATIC);
        if (rc == SQLITE_OK) {
            if (const int* i = std::get_if<int>(&value)) {
                rc = sqlite3_bind_int64(put.handle, 3, *i);
            } else if (const float* f = std::get_if<float>(&value)) {
                // Each float fits a double exactly, so the loader's cast back gives the same
                // value.
                rc = sqlite3_bind_double(put.handle, 3, static_cast<double>(*f));
            } else {
                const auto& s = std::get<std::string>(value);
                rc = sqlite3_bind_text(put.handle, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        // A failed bind skips the step and leaves its own code in rc. That is not SQLITE_DONE
        // either, so the next line catches both kinds of failure.
        if (rc == SQLITE_OK) rc = sqlite3_step(put.handle);
        if (rc != SQLITE_DONE) return fail(rc, "write '" + key + "'");
    }

    // A process killed at this stage loses the batch, as nothing is durable before COMMIT
    // succeeds.
    if (commitHook_) commitHook_(CommitStage::Written);
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "commit");
    if (commitHook_) commitHook_(CommitStage::Committed);
    return true;
}

// An int entry "lives" of 3 becomes {"lives": {"kind": "int", "value": 3}}. The kind is written
// out because a JSON number alone would not tell an int entry from a float one.
nlohmann::json SettingsStore::toJson() const {
    auto out = nlohmann::json::object();
    for (const auto& [key, value] : entries_) {
        nlohmann::json entry = {{"kind", kindName(static_cast<int>(value.index()))}};
        std::visit([&](const auto& v) { entry["value"] = v; }, value);
        out[key] = std::move(entry);
    }
    return out;
}

// Everything is parsed into a local map first, so an error on the last entry still leaves the
// store untouched. No value in the result means success.
std::optional<std::string> SettingsStore::replaceWith(const nlohmann::json& entries) {
    if (!entries.is_object()) return "the entries must be one JSON object";
    std::map<std::string, Value, std::less<>> parsed;
    for (const auto& [key, entry] : entries.items()) {
        const std::string where = "entry '" + key + "'";
        if (!entry.is_object() || !entry.contains("kind") || !entry.contains("value"))
            return where + " needs \"kind\" and \"value\"";
        const nlohmann::json& kind = entry["kind"];
        const nlohmann::json& value = entry["value"];
        // An int must be a JSON integer within 32 bits: 2.0 and 2147483648 are refused. A float
        // accepts any JSON number, so a plain 2 will do.
        if (kind == "int" && value.is_number_integer() && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max()) {
            parsed.emplace(key, value.get<int>());
        } else if (kind == "float" && value.is_number()) {
            parsed.emplace(key, value.get<float>());
        } else if (kind == "string" && value.is_string()) {
            parsed.emplace(key, value.get<std::string>());
        } else {
            return where + " is not an int, float or string entry of that kind";
        }
    }
    deleteAll();
    // Going through set marks each key dirty, so the next flush deletes the old rows and writes
    // these.
    for (auto& [key, value] : parsed) set(key, std::move(value));
    return std::nullopt;
}

// sqlite3_errmsg describes the latest call on db_, so this must run before any other call on that
// handle. The two flags steer the constructor: damaged_ leads to moving the file aside, inUse_ to
// leaving it alone.
bool SettingsStore::fail(int rc, const std::string& what) {
    problem_ = what + ": " + sqlite3_errmsg(db_) + " (code " + std::to_string(rc) + ")";
    inUse_ = sqliteInUse(rc);
    damaged_ = sqliteDamaged(rc);
    return false;
}

// Sets damaged_, so after a read-write open the constructor moves the file aside. Use it only for
// content that cannot be used, not for a file that is merely out of reach.
bool SettingsStore::fail(const std::string& reason) {
    problem_ = reason;
    inUse_ = false;
    damaged_ = true;
    return false;
}

// Opens the file, checks the table and loads the rows. entries_ is replaced only on success, but a
// failure may leave db_ open, so the caller has to close it.
bool SettingsStore::open(SqliteAccess access) {
    problem_.clear();
    inUse_ = false;
    damaged_ = false;
    readOnly_ = access != SqliteAccess::ReadWrite;
    std::error_code ec;
    // Something else under this name, such as a folder, counts as damaged. A missing file passes
    // on to the open call.
    if (pathPresent(file_) && !fs::is_regular_file(file_, ec)) return fail("it is not a regular file");
    const SqliteOpenResult opened = openSqliteFile(file_, db_, access);
    if (!opened.ok) {
        problem_ = opened.problem;
        // SQLITE_OK beside a failed result carries no error code worth showing, so only the text
        // is kept.
        if (opened.code != SQLITE_OK) problem_ += " (code " + std::to_string(opened.code) + ")";
        inUse_ = sqliteInUse(opened.code);
        damaged_ = opened.damaged;
        return false;
    }
    // SQLite quietly opens a file it may not write read-only.
    readOnly_ = readOnly_ || sqlite3_db_readonly(db_, "main") == 1;
    // Another journal mode is only worth a warning; the store works on in it.
    if (access == SqliteAccess::ReadWrite && opened.journalMode != "wal")
        log().warning("settings: " + file_.string() + " runs in journal mode " + opened.journalMode);
    int rc = SQLITE_OK;
    if (!readOnly_) {
        rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "create table");
    }

    {
        // CREATE TABLE IF NOT EXISTS keeps whatever table is already there, so check it is ours.
        SqliteStatement info;
        rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(entries)", -1, &info.handle, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "table_info");
        std::vector<std::string> columns;
        bool keyIsPrimary = false;
        bool requiredNotNull = true;
        while ((rc = sqlite3_step(info.handle)) == SQLITE_ROW) {
            std::string name = sqliteColumnText(info.handle, 1);
            // Field 5 is the column's place in the primary key, counted from 1, and 0 for a column
            // outside it.
            if (name == "key") keyIsPrimary = sqlite3_column_int(info.handle, 5) == 1;
            // Field 3 is the NOT NULL flag. The key column is not tested, since the table above
            // declares it without NOT NULL; a null key is skipped as an odd row when loading.
            if (name == "kind" || name == "value") requiredNotNull &= sqlite3_column_int(info.handle, 3) == 1;
            columns.push_back(std::move(name));
        }
        if (rc != SQLITE_DONE) return fail(rc, "table_info");
        // A file that was never written holds no table yet; read-only, that is simply no progress.
        if (columns.empty() && readOnly_) {
            entries_.clear();
            return true;
        }
        const std::vector<std::string> expected = {"key", "kind", "value"};
        // The comparison covers names, order and count, so one extra column is enough to reject
        // the table.
        if (columns != expected || !keyIsPrimary || !requiredNotNull)
            return fail("the entries table has the wrong shape");
    }

    // A row the game did not write reads as its key's default (an int too wide is held to 32 bits), each
    // named in one line; the row itself stays in the file until the game writes that key again.
    std::map<std::string, Value, std::less<>> loaded;
    int oddRows = 0;
    // Counts each odd row but names only the first ten: with 13 of them, the closing line reports
    // 3 more.
    auto odd = [&](const std::string& key, const std::string& what, const std::string& readAs) {
        if (++oddRows <= kOddRowsNamed)
            log().error("settings: row '" + printable(key) + "' in " + file_.string() + " " + what +
                        "; read as " + readAs);
    };
    SqliteStatement rows;
    rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM entries", -1, &rows.handle, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "read entries");
    while ((rc = sqlite3_step(rows.handle)) == SQLITE_ROW) {
        // The type is read before the text, because fetching a column as text may convert it and
        // make a later type query meaningless. The value's type below is taken early for the same
        // reason.
        const int keyType = sqlite3_column_type(rows.handle, 0);
        std::string key = sqliteColumnText(rows.handle, 0);
        if (keyType != SQLITE_TEXT) {
            odd(key, std::string("has a key that is ") + sqlTypeName(keyType) + ", not text", "nothing");
            continue;
        }
        const std::string kind = sqliteColumnText(rows.handle, 1);
        const int type = sqlite3_column_type(rows.handle, 2);
        if (kind == "int" && type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(rows.handle, 2);
            // A stored 3000000000 is logged and loaded as 2147483647, unlike the other odd rows,
            // which are left out of the map.
            const sqlite3_int64 held = std::clamp<sqlite3_int64>(v, std::numeric_limits<int>::min(),
                                                                 std::numeric_limits<int>::max());
            if (held != v)
                odd(key, "holds " + std::to_string(v) + ", beyond a 32-bit int", std::to_string(held));
            loaded.insert_or_assign(std::move(key), static_cast<int>(held));
        } else if (kind == "float" && type == SQLITE_FLOAT) {
            const double v = sqlite3_column_double(rows.handle, 2);
            // Casting a finite double beyond float range is undefined, so it is not read.
            if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
                odd(key, "holds a float out of range", "its default");
                continue;
            }
            loaded.insert_or_assign(std::move(key), static_cast<float>(v));
        } else if (kind == "string" && type == SQLITE_TEXT) {
            loaded.insert_or_assign(std::move(key), sqliteColumnText(rows.handle, 2));
        } else {
            odd(key, std::string("holds a ") + sqlTypeName(type) + " value for kind '" + kind + "'",
                "its default");
        }
    }
    if (oddRows > kOddRowsNamed)
        log().error("settings: " + std::to_string(oddRows - kOddRowsNamed) + " more odd rows in " +
                    file_.string() + " read as their defaults");
    // The loop also ends on a read error. The partial map is then dropped, so half the progress is
    // not mistaken for all of it.
    if (rc != SQLITE_DONE) return fail(rc, "read entries");
    entries_ = std::move(loaded);
    return true;
}

// May be called repeatedly: the null db_ makes a second call do nothing, and it also turns saves()
// false.
void SettingsStore::close() {
    // close_v2 also copes with a handle that failed to open.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

}  // namespace engine
