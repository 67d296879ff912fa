/*
 * Loads settings from a JSON file and serves strings from them, with a fallback chosen by the
 * caller. values_ starts as an empty object and is replaced only after a good parse, so lookups
 * work after a failed load too.
 */
#include "engine/config.hpp"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/log.hpp"

namespace engine {

Config::Config() : values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}
Config::~Config() = default;

Config::Config(const std::filesystem::path& file) : Config() {
    // No file means every setting takes its built-in value; only a broken one is worth a line.
    std::ifstream in(file);
    if (!in) return;
    // The false turns exceptions off: malformed text yields a discarded value instead.
    auto parsed = nlohmann::json::parse(in, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        log().error("settings file " + file.string() + " is not a JSON object; using built-in values");
        return;
    }
    *values_ = std::move(parsed);
}

bool Config::has(std::string_view key) const {
    return values_->contains(key);
}

std::string Config::string(std::string_view key, std::string_view fallback) const {
    auto it = values_->find(key);
    if (it == values_->end()) return std::string(fallback);
    // A missing key is silent, but one holding 5 or null is logged.
    if (!it->is_string()) {
        log().error("setting '" + std::string(key) + "' must be a string");
        return std::string(fallback);
    }
    return it->get<std::string>();
}

}  // namespace engine
