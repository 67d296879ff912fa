#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// `json` as one line of JSON text. Strings the game did not write (a hand-edited store, a folder name) may
/// hold bytes that are not UTF-8: each such byte comes out as U+FFFD instead of failing the whole line.
std::string jsonLine(const nlohmann::json& json);

/// At most about `limit` characters of `json` for an error line: nesting past a few levels and long texts
/// are cut with "...". Never recurses deeper than a few levels, whatever the value holds.
std::string jsonExcerpt(const nlohmann::json& json, size_t limit = 60);

}  // namespace engine
