#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ad {

/// The game's fixed settings from `assets/settings.json`: identifiers, addresses, the font. A missing or
/// broken file is logged and every setting reads as its fallback.
class Config {
  public:
    Config() = default;
    /// Reads `file`; errors go to the log.
    explicit Config(const std::filesystem::path& file);

    std::string string(std::string_view key, std::string_view fallback = "") const;
    bool has(std::string_view key) const;

  private:
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace ad
