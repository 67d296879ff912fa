#include "board/board_cache.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine::board {

void appendJsonString(std::string& out, std::string_view text) {
    // Most board text (names, account ids, hashes) needs no escaping: it is copied as it is.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
    });
    if (!plain) {
        // Bytes that are not UTF-8 (never written by this server) become U+FFFD rather than fail the board.
        out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

void appendRowJson(std::string& out, const BoardRow& row) {
    out += "{\"account\":";
    appendJsonString(out, row.account);
    out += ",\"name\":";
    appendJsonString(out, row.name);
    out += ",\"rank\":";
    out += std::to_string(row.rank);
    out += ",\"replay\":";
    appendJsonString(out, row.replay);
    out += ",\"value\":";
    out += std::to_string(row.value);
    out += '}';
}

std::string rowsJson(const std::vector<BoardRow>& rows) {
    std::string out = "[";
    for (const BoardRow& row : rows) {
        if (out.size() > 1) out += ',';
        appendRowJson(out, row);
    }
    out += ']';
    return out;
}

std::string BoardCache::Snapshot::slice(size_t first, size_t last) const {
    if (first >= last) return "[]";
    const size_t begin = first == 0 ? 0 : ends[first - 1] + 1, end = ends[last - 1];
    std::string out;
    out.reserve(end - begin + 2);
    out += '[';
    out.append(text, begin, end - begin);
    out += ']';
    return out;
}

namespace {

// The board's order, as the database sorts it: the higher value first, then the earlier entry, then the
// account (ids are "a" and lowercase hex, which every collation orders as their bytes).
bool ranksBefore(const BoardRow& a, const BoardRow& b) {
    if (a.value != b.value) return a.value > b.value;
    if (a.at != b.at) return a.at < b.at;
    return a.account < b.account;
}

}  // namespace

// The rows of a copy with the changes made here since laid over it, by position, without copying the copy:
// the changed accounts' old rows are left out and their new ones put in their places.
class BoardCache::Merged {
  public:
    Merged(const Snapshot& copy, const std::vector<Changed>& changes) : copy_(copy), changes_(changes) {
        for (const Changed& c : changes) {
            if (const auto found = copy.place.find(c.account); found != copy.place.end())
                skipped_.push_back(found->second);
            if (c.row) added_.push_back(&*c.row);
        }
        std::sort(skipped_.begin(), skipped_.end());
        std::sort(added_.begin(), added_.end(),
                  [](const BoardRow* a, const BoardRow* b) { return ranksBefore(*a, *b); });
        for (size_t j = 0; j < added_.size(); ++j) {
            const size_t insert = static_cast<size_t>(
                std::lower_bound(copy.rows.begin(), copy.rows.end(), *added_[j], ranksBefore) -
                copy.rows.begin());
            inserts_.push_back(insert);
            positions_.push_back(insert - skippedBefore(insert) + j);
        }
    }

    size_t size() const { return copy_.rows.size() - skipped_.size() + added_.size(); }

    /// The row at `position` (0: the first), its rank set.
    BoardRow at(size_t position) const {
        const auto added = std::lower_bound(positions_.begin(), positions_.end(), position);
        BoardRow row;
        if (added != positions_.end() && *added == position) {
            row = *added_[static_cast<size_t>(added - positions_.begin())];
        } else {
            // The n-th row of the copy that is kept, n counted past the added rows before it.
            size_t index = position - static_cast<size_t>(added - positions_.begin());
            for (size_t skipped : skipped_)
                if (skipped <= index) ++index;
            row = copy_.rows[index];
        }
        row.rank = static_cast<int64_t>(position) + 1;
        return row;
    }

    /// Where the account stands, or nothing when it has no entry.
    std::optional<size_t> position(std::string_view account) const {
        for (size_t j = 0; j < added_.size(); ++j)
            if (added_[j]->account == account) return positions_[j];
        for (const Changed& c : changes_)
            if (c.account == account) return std::nullopt;  // changed to no entry
        const auto found = copy_.place.find(std::string(account));
        if (found == copy_.place.end()) return std::nullopt;
        const size_t index = found->second;
        const auto addedBefore = std::upper_bound(inserts_.begin(), inserts_.end(), index) - inserts_.begin();
        return index - skippedBefore(index) + static_cast<size_t>(addedBefore);
    }

    std::string json(size_t first, size_t last) const {
        std::vector<BoardRow> rows;
        for (size_t i = first; i < last; ++i) rows.push_back(at(i));
        return rowsJson(rows);
    }

  private:
    size_t skippedBefore(size_t index) const {
        return static_cast<size_t>(std::lower_bound(skipped_.begin(), skipped_.end(), index) -
                                   skipped_.begin());
    }

    const Snapshot& copy_;
    const std::vector<Changed>& changes_;
    std::vector<size_t> skipped_;         // indices in the copy, in order
    std::vector<const BoardRow*> added_;  // in rank order
    std::vector<size_t> inserts_;         // where each added row goes in the copy
    std::vector<size_t> positions_;       // and where it stands among all rows
};

BoardCache::BoardCache(BoardStore& store, std::chrono::milliseconds maxAge, size_t maxRows)
    : store_(store), maxAge_(maxAge), maxRows_(maxRows) {}

BoardCache::~BoardCache() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    asked_.notify_all();
    if (refresher_.joinable()) refresher_.join();
}

void BoardCache::changed(std::string_view account, const std::vector<BoardKey>& boards) {
    std::vector<Key> keys;
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        generation = ++generation_;
        auto holds = [&](const Board& b) {
            return (b.copy && b.copy->place.contains(std::string(account))) ||
                   std::any_of(b.changes.begin(), b.changes.end(),
                               [&](const Changed& c) { return c.account == account; });
        };
        if (boards.empty()) {
            for (const auto& [key, b] : boards_)
                if (holds(b)) keys.push_back(key);
        } else {
            for (const BoardKey& board : boards)
                if (boards_.contains({board.name, board.assisted}))
                    keys.emplace_back(board.name, board.assisted);
        }
    }
    for (const Key& key : keys) {
        std::optional<BoardRow> row;
        bool read = true;
        try {
            row = store_.entry({key.first, key.second}, account);
        } catch (const std::exception&) {
            read = false;
        }
        std::lock_guard lock(mutex_);
        Board& b = boards_[key];
        if (!read) {
            b.unfitBefore = std::max(b.unfitBefore, generation);
            continue;
        }
        // A copy read after the change has it already; a later change of the account here wins.
        if (b.generation >= generation) continue;
        const auto earlier = std::find_if(b.changes.begin(), b.changes.end(),
                                          [&](const Changed& c) { return c.account == account; });
        if (earlier != b.changes.end()) {
            if (earlier->generation > generation) continue;
            b.changes.erase(earlier);
        } else if (!row && !(b.copy && b.copy->place.contains(std::string(account)))) {
            continue;  // not on the board, before or after
        }
        b.changes.push_back({generation, std::string(account), std::move(row)});
    }
}

std::shared_ptr<const BoardCache::Snapshot> BoardCache::read(const BoardKey& board) {
    auto made = std::make_shared<Snapshot>();
    made->read = Clock::now();
    made->rows = store_.top(board, static_cast<int>(maxRows_ + 1));
    if (made->rows.size() > maxRows_) {
        made->rows.resize(maxRows_);
        made->whole = false;
    }
    made->ends.reserve(made->rows.size());
    made->place.reserve(made->rows.size());
    for (size_t i = 0; i < made->rows.size(); ++i) {
        if (i > 0) made->text += ',';
        appendRowJson(made->text, made->rows[i]);
        made->ends.push_back(made->text.size());
        made->place.emplace(made->rows[i].account, i);
    }
    return made;
}

BoardCache::View BoardCache::usable(const BoardKey& board) {
    Key key(board.name, board.assisted);
    std::lock_guard lock(mutex_);
    Board& b = boards_[key];
    const bool fit = b.copy && b.generation >= b.unfitBefore;
    const Clock::duration age = fit ? Clock::now() - b.copy->read : Clock::duration::max();
    if (age >= maxAge_ * 3 / 4 && !b.queued && !stopping_) {
        b.queued = true;
        queue_.push_back(std::move(key));
        if (!refresher_.joinable()) refresher_ = std::thread([this] { refresh(); });
        asked_.notify_one();
    }
    // Beyond its first rows, a board with changes here is the database's to answer.
    if (age >= maxAge_ || (!b.changes.empty() && !b.copy->whole)) return {};
    return {b.copy, b.changes};
}

bool BoardCache::holds(const BoardKey& board) {
    return usable(board).copy != nullptr;
}

void BoardCache::refresh() {
    std::unique_lock lock(mutex_);
    for (;;) {
        asked_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const Key key = std::move(queue_.front());
        queue_.erase(queue_.begin());
        const uint64_t generation = generation_;
        lock.unlock();
        std::shared_ptr<const Snapshot> made;
        try {
            made = read({key.first, key.second});
        } catch (const std::exception&) {
            // The database is away: the requests find no copy and ask it themselves (each learns so); the
            // next of them asks for a read again.
        }
        lock.lock();
        Board& b = boards_[key];
        b.queued = false;
        if (made && generation >= b.generation) {
            b.copy = std::move(made);
            b.generation = generation;
            // What changed here before this read began is in it.
            std::erase_if(b.changes, [&](const Changed& c) { return c.generation <= generation; });
        }
    }
}

std::string BoardCache::top(const BoardKey& board, int count) {
    const View view = usable(board);
    const size_t wanted = static_cast<size_t>(std::max(count, 0));
    if (!view.copy) return rowsJson(store_.top(board, static_cast<int>(wanted)));
    if (view.changes.empty()) return view.copy->slice(0, std::min(view.copy->size(), wanted));
    const Merged merged(*view.copy, view.changes);
    return merged.json(0, std::min(merged.size(), wanted));
}

std::string BoardCache::around(const BoardKey& board, std::string_view account, int neighbours) {
    const View view = usable(board);
    if (!view.copy) return rowsJson(store_.around(board, account, neighbours));
    const size_t k = static_cast<size_t>(std::max(neighbours, 0));
    auto range = [&](size_t at, size_t size) {
        return std::make_pair(at >= k ? at - k : 0, std::min(size, at + k + 1));
    };
    if (view.changes.empty()) {
        const auto found = view.copy->place.find(std::string(account));
        if (found == view.copy->place.end())
            return view.copy->whole ? std::string("[]") : rowsJson(store_.around(board, account, neighbours));
        const auto [first, last] = range(found->second, view.copy->size());
        return view.copy->slice(first, last);
    }
    // With changes here the copy is whole (see usable).
    const Merged merged(*view.copy, view.changes);
    const std::optional<size_t> at = merged.position(account);
    if (!at) return "[]";
    const auto [first, last] = range(*at, merged.size());
    return merged.json(first, last);
}

}  // namespace engine::board
