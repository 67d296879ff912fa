/*
 * Turns JSON into short text for messages. jsonExcerpt walks the value through excerpt, which
 * writes scalars and keys with jsonLine, then trims the result.
 */
#include "engine/json_text.hpp"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

constexpr int kExcerptDepth = 3;
constexpr std::string_view kCut = "...";

// Appends `json` to `out` until `out` reaches `limit`; containers deeper than kExcerptDepth show as "...".
void excerpt(const nlohmann::json& json, std::string& out, size_t limit, int depth) {
    // The limit only stops new pieces: a long string is still added whole and open brackets are
    // still closed, so `out` can end past it.
    if (out.size() >= limit) return;
    if (!json.is_structured()) {
        out += jsonLine(json);
        return;
    }
    const bool array = json.is_array();
    out += array ? '[' : '{';
    // An empty container at this depth prints as [] or {}, since nothing is left out.
    if (depth >= kExcerptDepth && !json.empty()) {
        out += kCut;
    } else {
        bool first = true;
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (out.size() >= limit) break;
            if (!first) out += ',';
            first = false;
            if (!array) out += jsonLine(it.key()) + ':';
            excerpt(*it, out, limit, depth + 1);
        }
    }
    out += array ? ']' : '}';
}

}  // namespace

std::string jsonLine(const nlohmann::json& json) {
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string jsonExcerpt(const nlohmann::json& json, size_t limit) {
    std::string out;
    excerpt(json, out, limit, 0);
    if (out.size() > limit) {
        // Cut at the start of a character, never inside one.
        while (limit > 0 && (static_cast<unsigned char>(out[limit]) & 0xC0) == 0x80) --limit;
        out.resize(limit);
        out += kCut;
    }
    return out;
}

}  // namespace engine
