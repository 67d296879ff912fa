#pragma once

// The board's two databases for the tests: a SQLite file in a scratch folder and a fresh database on the
// test run's PostgreSQL cluster (one cluster for the whole run).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board_store.hpp"
#include "board/database.hpp"
#include "support/headless.hpp"
#include "support/postgres.hpp"

namespace engine::test {

inline PostgresCluster& postgres() {
    static PostgresCluster cluster;
    return cluster;
}

/// A fresh, empty board on the database named by the test parameter ("sqlite" or "postgres").
class BoardDatabase {
  public:
    explicit BoardDatabase(const std::string& kind, int connections = 4) {
        static int counter = 0;
        if (kind == "postgres") {
            if (!postgres().ok()) return;
            url_ = postgres().url("t" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
            pool_ = std::make_unique<board::ConnectionPool>([url = url_] { return board::openPostgres(url); },
                                                            connections);
        } else {
            const auto file = dir_.path() / "board.sqlite3";
            pool_ = std::make_unique<board::ConnectionPool>([file] { return board::openSqlite(file); },
                                                            connections);
        }
        store_ = std::make_unique<board::BoardStore>(*pool_);
    }
    bool ok() const { return store_ != nullptr; }
    board::BoardStore& store() { return *store_; }
    board::ConnectionPool& pool() { return *pool_; }
    /// The PostgreSQL URL ("" for SQLite).
    const std::string& url() const { return url_; }
    const TempDir& dir() const { return dir_; }

    /// Rows of a table, to show that a refusal stored nothing.
    int64_t count(const std::string& table) {
        auto db = pool_->borrow();
        return db->run("SELECT COUNT(*) FROM " + table).integer(0, 0);  // table names are the test's own
    }

  private:
    TempDir dir_;
    std::string url_;
    std::unique_ptr<board::ConnectionPool> pool_;
    std::unique_ptr<board::BoardStore> store_;
};

#define REQUIRE_DATABASE(database) \
    if (!(database).ok()) FAIL() << "PostgreSQL is not available: " << postgres().problem()

}  // namespace engine::test
