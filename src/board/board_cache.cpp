#include "board/board_cache.hpp"

#include <algorithm>

namespace engine::board {

BoardCache::BoardCache(BoardStore& store, std::chrono::milliseconds maxAge, size_t maxRows)
    : store_(store), maxAge_(maxAge), maxRows_(maxRows) {}

void BoardCache::clear() {
    std::lock_guard lock(mutex_);
    boards_.clear();
    ++generation_;
}

std::shared_ptr<const BoardCache::Snapshot> BoardCache::snapshot(const BoardKey& board) {
    const auto key = std::make_pair(board.name, board.assisted);
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        const auto found = boards_.find(key);
        const bool fresh = found != boards_.end() && Clock::now() - found->second->read < maxAge_;
        if (fresh) return found->second;
        // Someone is reading this board already: the stale copy answers meanwhile.
        if (found != boards_.end() && reading_[key]) return found->second;
        reading_[key] = true;
        generation = generation_;
    }
    auto made = std::make_shared<Snapshot>();
    made->read = Clock::now();
    try {
        made->rows = store_.top(board, static_cast<int>(maxRows_ + 1));
    } catch (...) {
        std::lock_guard lock(mutex_);
        reading_[key] = false;
        throw;
    }
    if (made->rows.size() > maxRows_) {
        made->rows.resize(maxRows_);
        made->whole = false;
    }
    made->place.reserve(made->rows.size());
    for (size_t i = 0; i < made->rows.size(); ++i) made->place.emplace(made->rows[i].account, i);
    std::lock_guard lock(mutex_);
    reading_[key] = false;
    // A booking here while it was read: this copy may miss it; it answers this request only.
    if (generation == generation_) boards_[key] = made;
    return made;
}

std::vector<BoardRow> BoardCache::top(const BoardKey& board, int count) {
    const std::shared_ptr<const Snapshot> s = snapshot(board);
    const size_t n = std::min(s->rows.size(), static_cast<size_t>(std::max(count, 0)));
    return {s->rows.begin(), s->rows.begin() + static_cast<std::ptrdiff_t>(n)};
}

std::vector<BoardRow> BoardCache::around(const BoardKey& board, std::string_view account, int neighbours) {
    const std::shared_ptr<const Snapshot> s = snapshot(board);
    const auto found = s->place.find(std::string(account));
    if (found == s->place.end())
        return s->whole ? std::vector<BoardRow>{} : store_.around(board, account, neighbours);
    const size_t at = found->second, k = static_cast<size_t>(std::max(neighbours, 0));
    const size_t first = at >= k ? at - k : 0, last = std::min(s->rows.size(), at + k + 1);
    return {s->rows.begin() + static_cast<std::ptrdiff_t>(first),
            s->rows.begin() + static_cast<std::ptrdiff_t>(last)};
}

}  // namespace engine::board
