#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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
/// rank): each board requested is read whole at most once per `maxAge` and answered from memory meanwhile,
/// its rows kept already written as JSON, so an answer is a copy of a stretch of text. A board longer than
/// `maxRows` is kept to its first `maxRows` rows; a rank below them is read from the database. This
/// server's own bookings drop what it holds, so its answers include them at once; another server's show
/// within `maxAge`. Thread-safe; one request at a time reads a board: while it reads, the others are
/// answered from the old copy, or, when that was read before a booking here, wait for a read after it.
class BoardCache {
  public:
    using Clock = std::chrono::steady_clock;

    BoardCache(BoardStore& store, std::chrono::milliseconds maxAge, size_t maxRows = 100000);

    /// The first `count` rows, as a JSON array.
    std::string top(const BoardKey& board, int count);
    /// The account's row with up to `neighbours` rows either side, as a JSON array (empty when it has no
    /// entry).
    std::string around(const BoardKey& board, std::string_view account, int neighbours);
    /// After a booking or a rename here: every board is read again before it answers the next request.
    void changed();

  private:
    struct Snapshot {
        Clock::time_point read;
        /// Every row's JSON object, in rank order, joined by commas; row i ends at ends[i].
        std::string text;
        std::vector<size_t> ends;
        std::unordered_map<std::string, size_t> place;
        bool whole = true;  // every row of the board is here

        size_t size() const { return ends.size(); }
        /// Rows [first, last) as a JSON array.
        std::string slice(size_t first, size_t last) const;
    };
    std::shared_ptr<const Snapshot> snapshot(const BoardKey& board);
    /// The board from the database, written as JSON.
    std::shared_ptr<Snapshot> read(const BoardKey& board);

    BoardStore& store_;
    std::chrono::milliseconds maxAge_;
    size_t maxRows_;
    struct Board {
        std::shared_ptr<const Snapshot> copy;
        uint64_t generation = 0;  // of the bookings here, when `copy` began to be read
        bool reading = false;
    };
    std::mutex mutex_;
    std::condition_variable read_;
    std::map<std::pair<std::string, bool>, Board> boards_;
    /// Counts the bookings here.
    uint64_t generation_ = 0;
};

}  // namespace engine::board
