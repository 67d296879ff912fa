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

BoardCache::BoardCache(BoardStore& store, std::chrono::milliseconds maxAge, size_t maxRows)
    : store_(store), maxAge_(maxAge), maxRows_(maxRows) {}

void BoardCache::changed() {
    std::lock_guard lock(mutex_);
    ++generation_;
}

std::shared_ptr<BoardCache::Snapshot> BoardCache::read(const BoardKey& board) {
    auto made = std::make_shared<Snapshot>();
    made->read = Clock::now();
    std::vector<BoardRow> rows = store_.top(board, static_cast<int>(maxRows_ + 1));
    if (rows.size() > maxRows_) {
        rows.resize(maxRows_);
        made->whole = false;
    }
    made->ends.reserve(rows.size());
    made->place.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) made->text += ',';
        appendRowJson(made->text, rows[i]);
        made->ends.push_back(made->text.size());
        made->place.emplace(std::move(rows[i].account), i);
    }
    return made;
}

std::shared_ptr<const BoardCache::Snapshot> BoardCache::snapshot(const BoardKey& board) {
    const auto key = std::make_pair(board.name, board.assisted);
    std::unique_lock lock(mutex_);
    // The copy must have been read after every booking here that ended before this request.
    const uint64_t wanted = generation_;
    Board* b = &boards_[key];
    for (;;) {
        const bool current = b->copy && b->generation >= wanted;
        if (current && Clock::now() - b->copy->read < maxAge_) return b->copy;
        if (!b->reading) break;
        // Someone is reading this board already: a copy that is only old answers meanwhile; otherwise this
        // request waits for that read, or for its end to start one that follows the booking.
        if (current) return b->copy;
        read_.wait(lock);
        b = &boards_[key];
    }
    b->reading = true;
    const uint64_t generation = generation_;
    lock.unlock();
    std::shared_ptr<const Snapshot> made;
    try {
        made = read(board);
    } catch (...) {
        lock.lock();
        boards_[key].reading = false;
        read_.notify_all();
        throw;
    }
    lock.lock();
    b = &boards_[key];
    b->reading = false;
    if (!b->copy || generation >= b->generation) {
        b->copy = made;
        b->generation = generation;
    }
    read_.notify_all();
    return made;
}

std::string BoardCache::top(const BoardKey& board, int count) {
    const std::shared_ptr<const Snapshot> s = snapshot(board);
    return s->slice(0, std::min(s->size(), static_cast<size_t>(std::max(count, 0))));
}

std::string BoardCache::around(const BoardKey& board, std::string_view account, int neighbours) {
    const std::shared_ptr<const Snapshot> s = snapshot(board);
    const auto found = s->place.find(std::string(account));
    if (found == s->place.end())
        return s->whole ? std::string("[]") : rowsJson(store_.around(board, account, neighbours));
    const size_t at = found->second, k = static_cast<size_t>(std::max(neighbours, 0));
    return s->slice(at >= k ? at - k : 0, std::min(s->size(), at + k + 1));
}

}  // namespace engine::board
