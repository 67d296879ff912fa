#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/database.hpp"

namespace engine::board {

/// What a new sign-in hands to the device: the account and its secret token (shown once, kept only as a
/// hash here).
struct Credentials {
    std::string account;
    std::string token;
    std::string name;
};

/// One level of a run as the engine played it.
struct LevelResult {
    int level = 0;
    int64_t score = 0;
    int diamonds = 0;
};

/// What the server saw when it played a replay: the levels finished, in order.
struct ProvenRun {
    std::vector<LevelResult> finished;
    /// The snail played part of the run: booked on the assisted boards.
    bool assisted = false;
};

/// The boards: the highest level ("highest"), and per level N the best score ("score-N") and the most
/// diamonds ("diamonds-N"); each in two kinds, unassisted and assisted.
struct BoardKey {
    std::string name;
    bool assisted = false;
};

struct BoardRow {
    int64_t rank = 0;
    std::string account;
    std::string name;
    int64_t value = 0;
    /// The content hash of the replay the entry rests on (fetchable at /v1/replays/<hash>).
    std::string replay;
    /// When the entry was made (of two equal values the earlier ranks higher); set by top() and entry().
    int64_t at = 0;
};

enum class NameChange { Done, Invalid, Taken };
enum class Booking { Booked, AlreadyYours, SomeoneElses };

/// The board's state in a SQL database (SQLite or PostgreSQL, one schema): accounts and their token hashes,
/// sign-in codes, booked replays, proven finishes and the board entries. Every statement is prepared with
/// parameters. Thread-safe: each call borrows a connection from the pool. Throws DatabaseError.
class BoardStore {
  public:
    static constexpr size_t kMinName = 3;
    static constexpr size_t kMaxName = 20;
    static constexpr int64_t kCodeLifetimeSeconds = 600;

    explicit BoardStore(ConnectionPool& pool);

    /// A new account with a random token and a generated name.
    Credentials createAccount(int64_t now);
    /// The account's name when `token` is one of its tokens (compared in constant time).
    std::optional<std::string> authenticate(std::string_view account, std::string_view token);
    NameChange setName(std::string_view account, std::string_view name);
    /// A one-time code that signs this account in on another device within kCodeLifetimeSeconds.
    std::string issueCode(std::string_view account, int64_t now);
    /// A new token for the code's account; the code is used up. Nothing for an unknown or expired code.
    std::optional<Credentials> redeemCode(std::string_view code, int64_t now);

    /// Books a proven run once: the replay (by content hash) belongs to the first account that booked it.
    Booking book(std::string_view account, std::string_view replayHash, std::string_view replay,
                 const ProvenRun& run, int64_t now);

    std::vector<BoardRow> top(const BoardKey& board, int count);
    /// The account's row with up to `neighbours` rows either side; empty when it has no entry.
    std::vector<BoardRow> around(const BoardKey& board, std::string_view account, int neighbours);
    /// The account's entry on the board (its rank left 0), or nothing.
    std::optional<BoardRow> entry(const BoardKey& board, std::string_view account);
    /// The replay behind a board entry.
    std::optional<std::string> replay(std::string_view hash);
    /// The account's highest level reached on the unassisted board (1 before any proven finish).
    int64_t highest(std::string_view account);

    /// The name rule: kMinName..kMaxName characters of letters, digits, space, '-', '_' and '.', starting
    /// and ending with a letter or digit, no two spaces in a row.
    static bool validName(std::string_view name);
    /// 1 + the longest unbroken run of levels 1, 2, 3, … in `levels` (any order, repeats allowed).
    static int64_t chainFromLevelOne(std::vector<int64_t> levels);

  private:
    void schema();
    void upsertEntry(Database& db, const BoardKey& board, std::string_view account, int64_t value,
                     std::string_view replay, int64_t now);

    ConnectionPool& pool_;
};

}  // namespace engine::board
