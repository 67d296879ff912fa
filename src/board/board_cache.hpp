#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "board/board_store.hpp"

namespace engine::board {

/// `text` as a JSON string, quotes included, as nlohmann::json writes it.
void appendJsonString(std::string& out, std::string_view text);
/// One board row as the API answers it: {"account","name","rank","replay","value"}.
void appendRowJson(std::string& out, const BoardRow& row);
/// Rows as a JSON array.
std::string rowsJson(const std::vector<BoardRow>& rows);

/// The boards as this server last read them, for the reads that dominate (the top of a board, a player's
/// rank), kept with their rows already written as JSON, so an answer is mostly a copy of a stretch of text.
/// A copy answers for `maxAge` after its read began; from three quarters of that age on, a thread of the
/// cache reads the board again in the background (one board at a time), and a request that finds no copy fit
/// to answer asks the database itself, so no request waits for a whole board. A change made through this
/// server (a booking, a rename) reads the changed account's rows again at once, and they answer on top of the
/// copies until a copy read after the change replaces them: this server's answers include its own changes at
/// once, another server's show within `maxAge`. A board longer than `maxRows` is kept to its first `maxRows`
/// rows; a rank below them is read from the database. Thread-safe.
class BoardCache {
  public:
    using Clock = std::chrono::steady_clock;

    BoardCache(BoardStore& store, std::chrono::milliseconds maxAge, size_t maxRows = 100000);
    ~BoardCache();
    BoardCache(const BoardCache&) = delete;
    BoardCache& operator=(const BoardCache&) = delete;

    /// The first `count` rows, as a JSON array.
    std::string top(const BoardKey& board, int count);
    /// The account's row with up to `neighbours` rows either side, as a JSON array (empty when it has no
    /// entry).
    std::string around(const BoardKey& board, std::string_view account, int neighbours);
    /// After `account`'s entries changed through this server (and committed): `boards` are those the change
    /// may touch; none for a new name (every board the account is on).
    void changed(std::string_view account, const std::vector<BoardKey>& boards = {});
    /// Whether a copy of the board answers now (else the database does).
    bool holds(const BoardKey& board);

  private:
    struct Snapshot {
        Clock::time_point read;
        /// The rows in rank order, and each one's JSON object, joined by commas: row i ends at ends[i].
        std::vector<BoardRow> rows;
        std::string text;
        std::vector<size_t> ends;
        std::unordered_map<std::string, size_t> place;
        bool whole = true;  // every row of the board is here

        size_t size() const { return rows.size(); }
        /// Rows [first, last) as a JSON array.
        std::string slice(size_t first, size_t last) const;
    };
    /// An account's entry as it was read after a change here (none: it has no entry on the board).
    struct Changed {
        uint64_t generation;
        std::string account;
        std::optional<BoardRow> row;
    };
    /// A copy with the changes made here since it was read.
    struct View {
        std::shared_ptr<const Snapshot> copy;
        std::vector<Changed> changes;
    };
    using Key = std::pair<std::string, bool>;
    struct Board {
        std::shared_ptr<const Snapshot> copy;
        uint64_t generation = 0;  // of the changes here, when `copy` began to be read
        std::vector<Changed> changes;
        /// A change here whose rows could not be read: no copy read before it answers.
        uint64_t unfitBefore = 0;
        bool queued = false;  // to be read again, or being read
    };

    class Merged;

    /// What may answer for `board` now (no copy: the database answers); asks for a new read when the copy
    /// is three quarters of its age or unfit.
    View usable(const BoardKey& board);
    /// The board from the database, written as JSON.
    std::shared_ptr<const Snapshot> read(const BoardKey& board);
    /// The background thread: reads the boards asked for, one after the other.
    void refresh();

    BoardStore& store_;
    std::chrono::milliseconds maxAge_;
    size_t maxRows_;
    std::mutex mutex_;
    std::condition_variable asked_;
    std::map<Key, Board> boards_;
    std::vector<Key> queue_;
    /// Counts the changes here.
    uint64_t generation_ = 0;
    bool stopping_ = false;
    std::thread refresher_;  // started with the first read
};

}  // namespace engine::board
