#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace engine {

/// The account this device signed in with.
struct BoardAccount {
    std::string account;
    std::string token;
    std::string name;
};

/// What waits to be sent to the board server, kept in `<data dir>/board-outbox.sqlite3` (in memory without
/// a data folder) until the server acknowledges it: each add is committed before it returns, so neither a
/// lost network nor a killed game loses a report or a replay. Also keeps the device's account (the file is
/// readable by its owner alone). Thread-safe; only the constructor and `add` write to the log (the main
/// thread's), the rest answers false or nothing.
class BoardOutbox {
  public:
    static constexpr std::string_view kFileName = "board-outbox.sqlite3";

    struct Item {
        int64_t id = 0;
        std::string kind;  ///< "highest" (a level report) or "run" (a replay)
        std::string body;
    };

    explicit BoardOutbox(std::filesystem::path file);
    ~BoardOutbox();
    BoardOutbox(const BoardOutbox&) = delete;
    BoardOutbox& operator=(const BoardOutbox&) = delete;

    bool open() const { return db_ != nullptr; }

    std::optional<BoardAccount> account();
    bool saveAccount(const BoardAccount& account);
    bool forgetAccount();

    /// Keeps `body` to be sent and returns its id; nothing (logged) when it could not be written.
    std::optional<int64_t> add(std::string_view kind, std::string_view body);
    /// The oldest item, if any.
    std::optional<Item> first();
    /// The server acknowledged (or finally refused) item `id`.
    bool remove(int64_t id);
    int64_t size();

  private:
    bool exec(const char* sql);

    std::filesystem::path file_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace engine
