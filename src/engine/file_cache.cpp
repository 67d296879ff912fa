#include "engine/file_cache.hpp"

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

std::optional<std::shared_ptr<const nlohmann::json>> readJson(const std::filesystem::path& file,
                                                              std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return std::make_shared<const nlohmann::json>(nlohmann::json::parse(text, nullptr, false));
}

}  // namespace

std::shared_ptr<const nlohmann::json> jsonOncePerVersion(const std::filesystem::path& file, std::string& why,
                                                         bool* absent) {
    return readOncePerVersion<std::shared_ptr<const nlohmann::json>>(file, why, readJson, absent)
        .value_or(nullptr);
}

}  // namespace engine
