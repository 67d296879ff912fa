#pragma once

#include <chrono>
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

/// The boards as this server last read them, for the reads that dominate (the top of a board, a player's
/// rank): each board requested is read whole at most once per `maxAge` and answered from memory meanwhile.
/// A board longer than `maxRows` is kept to its first `maxRows` rows; a rank below them is read from the
/// database. This server's own bookings drop what it holds, so its answers include them at once; another
/// server's show within `maxAge`. Thread-safe; while one request reads a stale board again, the others are
/// answered from the stale copy.
class BoardCache {
  public:
    using Clock = std::chrono::steady_clock;

    BoardCache(BoardStore& store, std::chrono::milliseconds maxAge, size_t maxRows = 100000);

    std::vector<BoardRow> top(const BoardKey& board, int count);
    std::vector<BoardRow> around(const BoardKey& board, std::string_view account, int neighbours);
    /// Forgets every board (after a booking here).
    void clear();

  private:
    struct Snapshot {
        Clock::time_point read;
        std::vector<BoardRow> rows;
        std::unordered_map<std::string, size_t> place;
        bool whole = true;  // every row of the board is here
    };
    std::shared_ptr<const Snapshot> snapshot(const BoardKey& board);

    BoardStore& store_;
    std::chrono::milliseconds maxAge_;
    size_t maxRows_;
    std::mutex mutex_;
    std::map<std::pair<std::string, bool>, std::shared_ptr<const Snapshot>> boards_;
    std::map<std::pair<std::string, bool>, bool> reading_;
    uint64_t generation_ = 0;
};

}  // namespace engine::board
