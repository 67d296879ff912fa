/*
 * Reads single values out of JSON without throwing on a wrong type: a mismatch comes back as
 * nullptr, nullopt or the fallback, and the caller decides what to report.
 */
#include "engine/json_fields.hpp"

#include <nlohmann/json.hpp>

namespace engine {

const nlohmann::json* jsonField(const nlohmann::json& node, std::string_view key) {
    if (!node.is_object()) return nullptr;
    auto it = node.find(key);
    // Points into `node`, so it is valid only while that JSON lives and the field stays in place.
    return it == node.end() ? nullptr : &*it;
}

std::optional<double> jsonNumber(const nlohmann::json& value, Quantity quantity, std::string* why) {
    // `why` stays untouched here; only a number refused by its quantity fills it.
    if (!value.is_number()) return std::nullopt;
    const double x = value.get<double>();
    if (auto refused = refuseQuantity(x, quantity)) {
        if (why) *why = *refused;
        return std::nullopt;
    }
    return x;
}

std::optional<Color> jsonColor(const nlohmann::json& value) {
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return std::nullopt;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) return std::nullopt;
        const double x = value[i].get<double>();
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too.
        if (!(x >= 0 && x <= 1)) return std::nullopt;
        c[i] = static_cast<float>(x);
    }
    return Color{c[0], c[1], c[2], c[3]};
}

std::string jsonString(const nlohmann::json& node, std::string_view key, std::string fallback) {
    const nlohmann::json* v = jsonField(node, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

}  // namespace engine
