/*
 * Checks the helpers that open an SQLite file, classify its error codes and move a broken one out
 * of the way. Each test works on real files in a temporary folder of its own, with log echo off
 * and the log emptied first, so error counts start from zero. An open reports through its result
 * struct and hands the connection back through the db argument, which the test then closes.
 */
#include "engine/sqlite_file.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <fstream>
#include <string>

#include "engine/log.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

class SqliteFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log().setEcho(false);
        log().clear();
    }
    void TearDown() override { log().setEcho(true); }

    // The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
    // the file closed before a test opens or moves it.
    static void write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    test::TempDir temp_;
    // Must stay declared after temp_: members initialise in declaration order, and this one calls
    // temp_.path().
    const fs::path& dir_ = temp_.path();
};

TEST_F(SqliteFileTest, StampIsUtcToTheSecond) {
    const std::string stamp = utcFileStamp();
    ASSERT_EQ(stamp.size(), 16u);
    for (size_t i = 0; i < stamp.size(); ++i) {
        if (i == 8)
            EXPECT_EQ(stamp[i], 'T');
        else if (i == 15)
            EXPECT_EQ(stamp[i], 'Z');
        else
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[i]))) << stamp;
    }
}

TEST_F(SqliteFileTest, OpensAFileInWalModeAndMemoryWithout) {
    sqlite3* db = nullptr;
    const SqliteOpenResult onDisk = openSqliteFile(dir_ / "a.sqlite3", db);
    EXPECT_TRUE(onDisk.ok) << onDisk.problem;
    EXPECT_EQ(onDisk.journalMode, "wal");
    sqlite3_close_v2(db);

    db = nullptr;
    // An empty path asks for an in-memory database, which reports an empty journal mode instead of
    // "wal".
    const SqliteOpenResult inMemory = openSqliteFile({}, db);
    EXPECT_TRUE(inMemory.ok) << inMemory.problem;
    EXPECT_EQ(inMemory.journalMode, "");
    sqlite3_close_v2(db);
}

TEST_F(SqliteFileTest, GarbageFailsWithSqlitesCode) {
    const fs::path file = dir_ / "garbage.sqlite3";
    write(file, std::string(4096, 'x'));
    sqlite3* db = nullptr;
    const SqliteOpenResult opened = openSqliteFile(file, db);
    EXPECT_FALSE(opened.ok);
    // The low byte of an extended SQLite code is its primary code, so the mask accepts any
    // extended form of SQLITE_NOTADB.
    EXPECT_EQ(opened.code & 0xff, SQLITE_NOTADB);
    EXPECT_EQ(opened.problem.rfind("quick_check: ", 0), 0u) << opened.problem;
    EXPECT_FALSE(sqliteInUse(opened.code));
    closeSqliteKeepingWal(db);
    EXPECT_EQ(db, nullptr);
}

TEST_F(SqliteFileTest, InUseMeansBusyOrLocked) {
    EXPECT_TRUE(sqliteInUse(SQLITE_BUSY));
    EXPECT_TRUE(sqliteInUse(SQLITE_BUSY_SNAPSHOT));
    EXPECT_TRUE(sqliteInUse(SQLITE_LOCKED));
    EXPECT_FALSE(sqliteInUse(SQLITE_OK));
    EXPECT_FALSE(sqliteInUse(SQLITE_CANTOPEN));
}

TEST_F(SqliteFileTest, MovesTheFileAndItsCompanionsTogetherUnderAFreeName) {
    const fs::path file = dir_ / "data.sqlite3";
    // With no file there to move, the result is an empty name.
    EXPECT_EQ(moveSqliteFileAside(file, "test"), "");

    write(file, "one");
    write(file.string() + "-wal", "wal one");
    const std::string first = moveSqliteFileAside(file, "test");
    ASSERT_NE(first, "");
    EXPECT_EQ(first.rfind(file.string() + ".broken-", 0), 0u) << first;
    EXPECT_FALSE(pathPresent(file));
    EXPECT_FALSE(pathPresent(file.string() + "-wal"));
    EXPECT_TRUE(pathPresent(first));
    EXPECT_TRUE(pathPresent(first + "-wal"));

    // A second broken set within the same second never overwrites the first.
    write(file.string() + "-shm", "shm two");
    // The first move took the main file and its -wal, so only the -shm exists here; a lone
    // companion is still moved.
    const std::string second = moveSqliteFileAside(file, "test");
    ASSERT_NE(second, "");
    EXPECT_NE(second, first);
    EXPECT_TRUE(pathPresent(second + "-shm"));
    EXPECT_TRUE(pathPresent(first));
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine
