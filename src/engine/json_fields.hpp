#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/content_limits.hpp"
#include "engine/vec.hpp"

namespace engine {

// The checks every reader of content JSON shares (templates, the feedback tuning, animation controllers), so
// a field means the same wherever it is read and is refused for the same reasons.

/// The field `key` of `node`; nullptr when `node` is not an object or has no such field.
const nlohmann::json* jsonField(const nlohmann::json& node, std::string_view key);

/// A number `quantity` may take (finite, within its limits); nothing otherwise, with the reason in `why`
/// when the value is a number that cannot stand for it.
std::optional<double> jsonNumber(const nlohmann::json& value, Quantity quantity = Quantity::Number,
                                 std::string* why = nullptr);

/// [r, g, b] or [r, g, b, a] with every channel from 0 to 1 (alpha 1 when left out); nothing otherwise.
std::optional<Color> jsonColor(const nlohmann::json& value);
inline constexpr std::string_view kColorShape = "[r, g, b] or [r, g, b, a] with channels 0 to 1";

/// The string at `key`, or `fallback` when it is absent or not a string.
std::string jsonString(const nlohmann::json& node, std::string_view key, std::string fallback = "");

}  // namespace engine
