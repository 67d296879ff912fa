/*
 * Checks the store that holds typed settings in memory and saves them to an SQLite file, from
 * plain reads to recovery after a kill or a damaged file. A test typically opens a SettingsStore
 * on its own temporary folder, lets flush() or the destructor write, and then reads the result
 * through a second store or straight from the file with RawDb. Only one store at a time may save
 * to a folder, so stores sit in inner scopes that end before the next one opens. The shared log is
 * the other witness: tests clear it before a step and count its error lines afterwards.
 */
#include "engine/settings_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

using Value = std::variant<int, float, std::string>;

// A fresh folder per test; the store's own files all live inside it.
class SettingsStoreTest : public ::testing::Test {
  protected:
    // Builds a folder name from suite, test, process id and a counter, so that neither parallel
    // processes nor repeated runs share files.
    void SetUp() override {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("arrowdash-") + info->test_suite_name() + "-" + info->name() + "-" +
                           std::to_string(getpid()) + "-" + std::to_string(counter++);
        // The names of parameterized tests contain slashes, which would otherwise turn into nested
        // folders.
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / name;
        // Process ids come round again, so an earlier run may have left a folder of this name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The tests cause errors on purpose and read them from the log, so they need not be
        // echoed. Clearing it keeps the counts free of lines from earlier tests.
        log().setEcho(false);
        log().clear();
    }
    void TearDown() override {
        log().setEcho(true);
        // With an error code, a failing removal does not throw out of the clean-up.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path file() const { return dir_ / "settings.sqlite3"; }

    // The main files set aside, without their -wal / -shm / -journal companions.
    std::vector<fs::path> brokenFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can only match at the start, so this is a test for the prefix.
            if (name.rfind("settings.sqlite3.broken-", 0) != 0) continue;
            if (name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal")) continue;
            found.push_back(entry.path());
        }
        return found;
    }

    fs::path dir_;
};

// Overwrites bytes at an offset and leaves the rest of an existing file alone, which lets a test
// damage a single page.
void writeBytes(const fs::path& path, const std::string& bytes, std::streamoff at = 0) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    // Opening for reading and writing fails when the file does not exist; opening for writing
    // alone creates it.
    if (!out) out.open(path, std::ios::binary | std::ios::out);
    out.seekp(at);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A plain connection for looking at or tampering with the file behind the store's back.
class RawDb {
  public:
    // SQLite creates the file when there is none, which createTable relies on.
    explicit RawDb(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~RawDb() { sqlite3_close(db_); }
    // A copy would close the same connection twice.
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
        // The message is allocated by SQLite and must be freed by it; a null pointer is fine here.
        sqlite3_free(error);
    }
    // The first column of the first row of a query.
    std::string text(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
        // The column's text belongs to the statement, so it is copied before the statement is
        // finalized.
        std::string out;
        if (sqlite3_step(statement) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
        return out;
    }
    // kind and typeof(value) of one row, or empty strings when the key is missing.
    std::pair<std::string, std::string> row(const std::string& key) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "SELECT kind, typeof(value) FROM entries WHERE key = ?1", -1, &statement,
                           nullptr);
        // The key outlives the statement, so SQLite need not copy it. Passing the size keeps a key
        // whole even if it holds a NUL byte.
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        std::pair<std::string, std::string> out;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            out.first = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            out.second = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        }
        sqlite3_finalize(statement);
        return out;
    }

  private:
    sqlite3* db_ = nullptr;
};

// A variant holds one alternative at a time, so exactly one of these lines writes.
void put(SettingsStore& store, const std::string& key, const Value& value) {
    if (const int* i = std::get_if<int>(&value)) store.setInt(key, *i);
    if (const float* f = std::get_if<float>(&value)) store.setFloat(key, *f);
    if (const auto* s = std::get_if<std::string>(&value)) store.setString(key, *s);
}

TEST_F(SettingsStoreTest, TypedReadsHonourTheStoredKind) {
    SettingsStore store;
    store.setInt("lives", 3);
    store.setFloat("volume", 0.25f);
    store.setString("name", "ada");

    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // -1 / -1.0f / "none" are the fallbacks; a read through the wrong type must give them back.
    const Case cases[] = {
        {"lives", 3, -1.0f, "none"},
        {"volume", -1, 0.25f, "none"},
        {"name", -1, -1.0f, "ada"},
        {"missing", -1, -1.0f, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.getInt(c.key, -1), c.asInt);
        EXPECT_EQ(store.getFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(store.getString(c.key, "none"), c.asString);
        // A key is there whatever its kind: "name" has no int to give, yet hasKey says true.
        EXPECT_EQ(store.hasKey(c.key), std::string(c.key) != "missing");
    }

    // A write of another type replaces the entry, it does not sit beside it.
    store.setString("lives", "many");
    EXPECT_EQ(store.getInt("lives", -1), -1);
    EXPECT_EQ(store.getString("lives"), "many");

    // 0.25 is exact in binary, so the float and the parsed number compare equal without a
    // tolerance.
    EXPECT_EQ(store.toJson(), nlohmann::json::parse(R"({
        "lives": {"kind": "string", "value": "many"},
        "name": {"kind": "string", "value": "ada"},
        "volume": {"kind": "float", "value": 0.25}
    })"));

    store.deleteAll();
    EXPECT_FALSE(store.hasKey("lives"));
    EXPECT_FALSE(store.hasKey("volume"));
    EXPECT_EQ(store.getString("name", "none"), "none");
    EXPECT_TRUE(store.toJson().empty());
}

TEST_F(SettingsStoreTest, IntReadsAreHeldToTheirRangeAndEachKeyIsReportedOnce) {
    SettingsStore store;
    // Tells the store which range an int key is held to; no value means the key may hold any int,
    // as "free" does below.
    store.setIntRanges([](std::string_view key) -> std::optional<IntRange> {
        if (key == "level") return IntRange{0, 144};
        if (key == "count") return IntRange{0, INT_MAX};
        return std::nullopt;
    });
    struct Case {
        const char* key;
        int stored;
        int read;
    };
    const Case cases[] = {
        {"level", INT_MAX, 144}, {"level", INT_MIN, 0},       {"level", 144, 144},        {"level", 0, 0},
        {"count", INT_MIN, 0},   {"count", INT_MAX, INT_MAX}, {"free", INT_MIN, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        store.setInt(c.key, c.stored);
        EXPECT_EQ(store.getInt(c.key), c.read);
        // The second read must give the same value without adding another line to the log.
        EXPECT_EQ(store.getInt(c.key), c.read);
        EXPECT_EQ(store.toJson()[c.key]["value"], c.stored) << "the stored value itself is left alone";
    }
    EXPECT_EQ(store.getInt("absent", -7), -7) << "a fallback is the caller's own";
    // "level" out of range twice, "count" once: one line per key.
    EXPECT_EQ(log().count(LogLevel::Error), 2u);
    // The single line for 'level' comes from its first bad value, INT_MAX; the INT_MIN that
    // follows is held to 0 in silence.
    EXPECT_TRUE(log().contains("'level' holds 2147483647 in memory, outside 0..144; read as 144"));
}

TEST_F(SettingsStoreTest, InMemoryStoreNeverTouchesDisk) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_);  // a stray relative path would land here
    {
        SettingsStore store;
        // A store made without a folder has no file, which is what keeps it in memory.
        EXPECT_TRUE(store.file().empty());
        store.setInt("lives", 3);
        store.flush();
        store.deleteAll();
        store.flush();
    }
    // Put back before the checks and before TearDown removes dir_, so that later tests do not run
    // in a deleted folder.
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

TEST_F(SettingsStoreTest, ValuesSurviveReopenWithTheirSqlTypes) {
    // Extremes and awkward text for each kind. The NUL string is given its length of 3, or it
    // would end after the a. The SQL fragments must come back as plain data, both as a key and as
    // a value.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"int.min", INT_MIN},
        {"int.max", INT_MAX},
        {"int.zero", 0},
        {"float.tenth", 0.1f},  // not exact in binary: catches a lossy text round trip
        {"float.tiny", std::numeric_limits<float>::denorm_min()},
        {"float.negative", -1234.5f},
        {"float.infinity", std::numeric_limits<float>::infinity()},
        {"string.empty", std::string()},
        {"string.utf8", std::string("\xc3\xa9t\xc3\xa9 \xe2\x86\x92")},
        {"string.nul", std::string("a\0b", 3)},
        {"it's; \"quoted\" --", std::string("'); DROP TABLE entries; --")},
        {"", std::string("empty key")},
    };
    {
        SettingsStore store(dir_);
        for (const auto& [key, value] : cases) put(store, key, value);
        store.flush();
        store.setInt("unflushed", 7);  // the destructor is an orderly quit and must save this too
    }
    // Both lists follow the order of the alternatives in Value, so value.index() picks the
    // matching name: 0 is int, 1 is float, 2 is string.
    const std::string kinds[] = {"int", "float", "string"};
    const std::string sqlTypes[] = {"integer", "real", "text"};
    {
        RawDb raw(file());
        // Write-ahead logging is recorded in the database file, so a separate connection can see
        // that the store turned it on.
        EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
        for (const auto& [key, value] : cases) {
            SCOPED_TRACE(key);
            EXPECT_EQ(raw.row(key), std::make_pair(kinds[value.index()], sqlTypes[value.index()]));
        }
    }

    SettingsStore reopened(dir_);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        if (const int* i = std::get_if<int>(&value)) {
            EXPECT_EQ(reopened.getInt(key, -1), *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            EXPECT_EQ(reopened.getFloat(key, -1.0f), *f);
        } else {
            // The fallback "?" tells a stored empty string from a key that got lost.
            EXPECT_EQ(reopened.getString(key, "?"), std::get<std::string>(value));
        }
    }
    EXPECT_EQ(reopened.getInt("unflushed"), 7);
    // The extra one is "unflushed", written after the last flush.
    EXPECT_EQ(reopened.toJson().size(), cases.size() + 1);
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

TEST_F(SettingsStoreTest, DeleteAllIsDurableAndLaterWritesSurviveIt) {
    {
        SettingsStore store(dir_);
        store.setInt("a", 1);
        store.setString("b", "two");
        store.flush();
        // The rows are already in the file here, so this clear has to delete them there and not
        // just in memory.
        store.deleteAll();
        store.flush();
    }
    {
        SettingsStore store(dir_);
        EXPECT_TRUE(store.toJson().empty());
        store.setInt("a", 1);
        store.flush();
        // The clear and the write after it go out together, in that order.
        store.deleteAll();
        // Saved by the destructor. If the clear were carried out after this write, "c" would be
        // lost; if it were left out, "a" would still be there.
        store.setInt("c", 3);
    }
    SettingsStore store(dir_);
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(store.getInt("c"), 3);
    EXPECT_EQ(store.toJson().size(), 1u);
}

// The store's own table, as a tool would write it.
const std::string kTable =
    "CREATE TABLE entries(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN ('int','float','string')), "
    "value NOT NULL);";

// Makes one flush fail halfway and checks that the file is unchanged while the store still holds
// everything, then removes the obstacle and checks that the next flush completes the same work.
TEST_F(SettingsStoreTest, FailedFlushRollsBackAndKeepsWritesPending) {
    SettingsStore store(dir_);
    store.setInt("old", 1);
    store.flush();

    // A constraint that refuses one key makes the second insert of the transaction fail, after "good" was
    // written (the store runs no triggers, so one cannot do it).
    RawDb raw(file());
    // SQLite cannot add a named constraint to an existing table, so the rows move to a new table
    // of the same name. Cutting the last two characters, ");", from kTable leaves the column list
    // open for the extra text. Called with no extra text, it gives the plain table back.
    auto rebuildTable = [&](const std::string& extra) {
        raw.exec("ALTER TABLE entries RENAME TO previous;" + kTable.substr(0, kTable.size() - 2) + extra +
                 ");" + "INSERT INTO entries SELECT * FROM previous; DROP TABLE previous;");
    };
    rebuildTable(", CONSTRAINT poisoned CHECK(key <> 'poison')");
    store.deleteAll();
    store.setInt("good", 2);
    store.setInt("poison", 3);
    store.flush();
    EXPECT_EQ(log().count(LogLevel::Error), 1u);
    EXPECT_TRUE(log().contains("poisoned")) << log().lines().back().text;
    EXPECT_EQ(raw.row("old").first, "int") << "the clear was not rolled back";
    EXPECT_EQ(raw.row("good").first, "") << "the partial write was not rolled back";
    // The failure costs nothing in memory: the game goes on reading its own value.
    EXPECT_EQ(store.getInt("poison"), 3);

    rebuildTable("");
    log().clear();
    store.flush();  // would fail "within a transaction" if the first one was left open
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
    // The clear was kept along with the writes and has now been carried out.
    EXPECT_EQ(raw.row("old").first, "");
    EXPECT_EQ(raw.row("good").first, "int");
    EXPECT_EQ(raw.row("poison").first, "int");
}

TEST_F(SettingsStoreTest, NaNIsRefusedSoFlushesKeepWorking) {
    {
        SettingsStore store(dir_);
        store.setFloat("gain", 0.5f);
        // SQLite stores NaN as NULL, which the NOT NULL on the value column refuses. One such
        // value would make each flush fail and take the other settings with it, so it is turned
        // away at the setter and the old value stays.
        store.setFloat("gain", std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(store.getFloat("gain"), 0.5f);
        EXPECT_TRUE(log().contains("NaN"));
        store.setInt("after", 1);
        store.flush();
    }
    // The log was not cleared since the refusal, so the line about NaN is not logged as an error.
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
    SettingsStore store(dir_);
    EXPECT_EQ(store.getFloat("gain"), 0.5f);
    EXPECT_EQ(store.getInt("after"), 1);
}

TEST_F(SettingsStoreTest, KillLosesOnlyUnflushedWrites) {
    // The kill needs a process of its own: SIGKILL cannot be caught, so no destructor gets to save
    // the second value.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // No gtest in here: the child only writes and dies without any clean-up.
        SettingsStore store(dir_);
        store.setInt("flushed", 1);
        store.flush();
        store.setInt("unflushed", 2);
        raise(SIGKILL);
        // Keeps the child from ever returning into the test framework, should the signal not end
        // it.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Shows that the child reached its raise and did not end earlier in some other way, which
    // would make the checks below meaningless.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    SettingsStore store(dir_);
    EXPECT_EQ(store.getInt("flushed"), 1);
    EXPECT_FALSE(store.hasKey("unflushed"));
    // A file left behind by a killed process is not a broken one: it is opened as usual and not
    // set aside.
    EXPECT_TRUE(brokenFiles().empty());
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

// One way to spoil the store's file. make gets the path of the main file and leaves the damage
// there; it is a plain function pointer, so the lambdas below cannot capture anything.
struct BrokenCase {
    const char* name;
    void (*make)(const fs::path& file);
    const char* reason;  // a fragment of the logged reason
};

// GoogleTest calls this to print the parameter, so failures show the case's name and not its raw
// bytes.
void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

// The connection closes on return, so the store under test finds the file unused.
void createTable(const fs::path& file, const std::string& sql) {
    RawDb raw(file);
    raw.exec(sql);
}

const BrokenCase kBrokenCases[] = {
    {"Garbage",
     [](const fs::path& file) {
         // A database starts with SQLite's own header text; a run of x does not, so this file
         // cannot be opened as one at all.
         writeBytes(file, std::string(8192, 'x'));
         writeBytes(file.string() + "-wal", "stale");  // must travel with the file it belongs to
     },
     "code 26"},
    {"CorruptPage",
     [](const fs::path& file) {
         {
             // 50 values of 100 bytes are 5000 bytes, more than a page of 4096. The store closes
             // before the damage is done, so that the pages are in the main file and not just in
             // its -wal.
             SettingsStore store(file.parent_path());
             for (int i = 0; i < 50; ++i) store.setString("key" + std::to_string(i), std::string(100, 'v'));
         }
         // Page 1 stays whole, so the file still opens as a database and the damage is left for
         // the check of its content to find.
         writeBytes(file, std::string(4096, '\xff'), 4096);  // page 2: the entries table
     },
     "quick_check"},
    {"WrongShape", [](const fs::path& file) { createTable(file, "CREATE TABLE entries(key TEXT, value);"); },
     "wrong shape"},
    {"DirectoryInTheWay", [](const fs::path& file) { fs::create_directories(file / "inside"); },
     "not a regular file"},
};

// Runs the same test once for each BrokenCase, each time in a fresh folder from the base fixture.
class SettingsStoreBrokenTest : public SettingsStoreTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(SettingsStoreBrokenTest, IsSetAsideAndTheStoreStartsFresh) {
    GetParam().make(file());
    // Noted before the store opens, because the store moves the companion away along with the main
    // file.
    const bool hadWal = fs::exists(file().string() + "-wal");
    // Building the case may use a store itself; just the lines of the opening below should count.
    log().clear();
    {
        SettingsStore store(dir_);
        EXPECT_TRUE(store.toJson().empty());
        EXPECT_EQ(log().count(LogLevel::Error), 1u);
        EXPECT_TRUE(log().contains(file().string()));
        EXPECT_TRUE(log().contains(GetParam().reason)) << log().lines().back().text;

        const auto broken = brokenFiles();
        ASSERT_EQ(broken.size(), 1u);
        if (hadWal) {
            // The companion must keep its bytes under the new name. Left in place, it would lie
            // beside a new database that it does not belong to.
            EXPECT_EQ(readBytes(broken[0].string() + "-wal"), "stale");
        }
        // The replacement must be a working store: this value is saved on destruction and read
        // back by the next one.
        store.setInt("lives", 3);
    }
    log().clear();
    SettingsStore store(dir_);
    EXPECT_EQ(store.getInt("lives"), 3);
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

// The case names become part of the test names, so they may hold letters and digits but no spaces
// or dashes.
INSTANTIATE_TEST_SUITE_P(Files, SettingsStoreBrokenTest, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, SecondBrokenFileDoesNotReplaceTheFirst) {
    // Both breaks usually fall in the same second, so the names collide and need the counter.
    writeBytes(file(), std::string(4096, 'a'));
    { SettingsStore store(dir_); }
    // The first store left a fresh database here. writeBytes overwrites in place, so without the
    // removal the rest of that database would remain behind the 4096 bytes.
    fs::remove(file());
    writeBytes(file(), std::string(4096, 'b'));
    { SettingsStore store(dir_); }

    auto broken = brokenFiles();
    ASSERT_EQ(broken.size(), 2u);
    std::vector<std::string> contents = {readBytes(broken[0]), readBytes(broken[1])};
    // A folder is listed in no fixed order, so the contents are sorted before they are compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{std::string(4096, 'a'), std::string(4096, 'b')}));
}

TEST_F(SettingsStoreTest, AnOddRowReadsAsItsDefaultWithOneLineAndTheRestOfTheFileIsKept) {
    struct Odd {
        const char* row;     // the SQL values of one row
        const char* key;     // how the store names it
        const char* reason;  // a fragment of its line
        int asInt;           // what an int read with fallback -1 gives
    };
    // The first value is 2 to the power of 40 and is the only one read as something: it is held to
    // the largest int. The others are skipped, so a read gives the caller's fallback. In the last
    // row the key itself is a blob, whose bytes spell "key".
    const Odd cases[] = {
        {"'wide', 'int', 1099511627776", "'wide'", "beyond a 32-bit int; read as 2147483647", INT_MAX},
        {"'text', 'int', '5'", "'text'", "holds a text value for kind 'int'", -1},
        {"'huge', 'float', 1e300", "'huge'", "float out of range", -1},
        {"'blob', 'string', X'ff41'", "'blob'", "holds a blob value for kind 'string'", -1},
        {"X'6B6579', 'int', 1", "'key'", "key that is blob", -1},
    };
    std::string sql = kTable + "INSERT INTO entries VALUES('ValueMaxLevel', 'int', 33);";
    for (const Odd& c : cases) sql += "INSERT INTO entries VALUES(" + std::string(c.row) + ");";
    createTable(file(), sql);
    log().clear();
    {
        SettingsStore store(dir_);
        EXPECT_TRUE(brokenFiles().empty()) << "one odd row must not set the whole file aside";
        EXPECT_TRUE(store.saves());
        EXPECT_EQ(store.getInt("ValueMaxLevel"), 33);
        EXPECT_EQ(log().count(LogLevel::Error), std::size(cases));
        for (const Odd& c : cases) {
            SCOPED_TRACE(c.row);
            bool named = false;
            // Key and reason must stand in the same line. Two separate searches of the whole log
            // could be satisfied by two different rows.
            for (const LogLine& line : log().lines())
                named |= line.text.find(c.key) != std::string::npos &&
                         line.text.find(c.reason) != std::string::npos;
            EXPECT_TRUE(named) << "no line names the row";
            // Strips the quotes: "'wide'" has 6 characters, so 4 are taken from position 1.
            const std::string key = std::string(c.key).substr(1, std::strlen(c.key) - 2);
            EXPECT_EQ(store.getInt(key, -1), c.asInt);
            EXPECT_EQ(store.getFloat(key, -1.0f), -1.0f);
        }
        store.setInt("text", 6);  // the game's own write replaces the odd row
        store.setInt("ValueMaxLevel", 34);
    }
    RawDb raw(file());
    EXPECT_EQ(raw.text("SELECT value FROM entries WHERE key = 'ValueMaxLevel'"), "34");
    EXPECT_EQ(raw.row("text"), std::make_pair(std::string("int"), std::string("integer")));
    // Saving the two changed keys must not rewrite or drop the rows that could not be read.
    EXPECT_EQ(raw.text("SELECT hex(value) FROM entries WHERE key = 'blob'"), "FF41")
        << "a row the game does not write again stays as it was";
}

TEST_F(SettingsStoreTest, ATriggerStoredInTheFileNeverRuns) {
    // If the trigger fired, each insert would leave a note in spy and delete DiamondTotal, so both
    // of these are checked afterwards. The row itself is inserted before the trigger exists.
    createTable(file(),
                kTable +
                    "INSERT INTO entries VALUES('DiamondTotal', 'int', 40);"
                    "CREATE TABLE spy(note TEXT);"
                    "CREATE TRIGGER watch AFTER INSERT ON entries BEGIN "
                    "INSERT INTO spy VALUES(NEW.key); DELETE FROM entries WHERE key = 'DiamondTotal'; END;");
    {
        SettingsStore store(dir_);
        store.setInt("ValueMaxLevel", 3);
        store.flush();
        EXPECT_EQ(log().count(LogLevel::Error), 0u);
    }
    RawDb raw(file());
    EXPECT_EQ(raw.text("SELECT count(*) FROM spy"), "0");
    EXPECT_EQ(raw.text("SELECT value FROM entries WHERE key = 'DiamondTotal'"), "40");
    EXPECT_EQ(raw.text("SELECT value FROM entries WHERE key = 'ValueMaxLevel'"), "3");
}

TEST_F(SettingsStoreTest, OneStoreWritesAFolderAtATimeAndTheOtherSaysItDoesNotSave) {
    {
        SettingsStore first(dir_);
        first.setInt("DiamondTotal", 33);
        // The second store reads from the file, so it can only show what has been flushed.
        first.flush();
        log().clear();
        {
            SettingsStore second(dir_);
            EXPECT_FALSE(second.saves());
            EXPECT_EQ(second.getInt("DiamondTotal"), 33) << "the progress is still shown";
            EXPECT_EQ(log().count(LogLevel::Error), 1u);
            EXPECT_TRUE(log().contains("another copy of the game is using " + dir_.string()));
            EXPECT_TRUE(log().contains("will not be saved"));
            // Accepted in memory, but this value must never reach the file: the last store below
            // still reads 33.
            second.setInt("DiamondTotal", 15);
            second.flush();
        }
        // Written after the second store has gone, to show that its closing did not cost the first
        // one the right to save.
        first.setInt("ValueMaxLevel", 3);
    }
    log().clear();
    SettingsStore after(dir_);
    EXPECT_TRUE(after.saves()) << "the folder is free again once its writer is gone";
    EXPECT_EQ(after.getInt("DiamondTotal"), 33);
    EXPECT_EQ(after.getInt("ValueMaxLevel"), 3);
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

TEST_F(SettingsStoreTest, MissingDataFoldersAreMadeForTheirOwnerAlone) {
    // Two levels are missing, so the folder in between has to be created as well, with the same
    // permissions as the last one.
    const fs::path nested = dir_ / "share" / "arrowdash";
    { SettingsStore store(nested); }
    for (const fs::path& folder : {dir_ / "share", nested}) {
        SCOPED_TRACE(folder.string());
        // Masks out everything but the read, write and execute bits: the owner must have all
        // three, group and others none.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    EXPECT_TRUE(fs::exists(nested / "settings.sqlite3"));
}

}  // namespace
}  // namespace engine
