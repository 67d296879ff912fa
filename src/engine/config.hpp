#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <memory>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// The game's fixed settings from `assets/settings.json`: identifiers, addresses, the font. A missing or
/// broken file is logged and every setting reads as its fallback.
class Config {
  public:
    Config();
    /// Reads `file`; errors go to the log.
    explicit Config(const std::filesystem::path& file);
    ~Config();

    std::string string(std::string_view key, std::string_view fallback = "") const;
    bool has(std::string_view key) const;

  private:
    std::unique_ptr<nlohmann::json> values_;  // always an object
};

}  // namespace engine
