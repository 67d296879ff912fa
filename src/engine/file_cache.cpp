/*
 * Parses JSON files into shared, read-only trees and goes through readOncePerVersion, so callers
 * asking for an unchanged file get the same tree.
 */
#include "engine/file_cache.hpp"

#include <nlohmann/json.hpp>

#include "engine/files.hpp"

namespace engine {

namespace {

std::optional<std::shared_ptr<const nlohmann::json>> readJson(const std::filesystem::path& file,
                                                              std::string& why) {
    const std::optional<std::string> text = readAllBytes(file);
    if (!text) {
        why = "cannot be read";
        return std::nullopt;
    }
    // With exceptions off, malformed text gives a discarded value behind a non-null pointer:
    // callers must test is_discarded(), not only for null.
    return std::make_shared<const nlohmann::json>(nlohmann::json::parse(*text, nullptr, false));
}

}  // namespace

std::shared_ptr<const nlohmann::json> jsonOncePerVersion(const std::filesystem::path& file, std::string& why,
                                                         bool* absent) {
    return readOncePerVersion<std::shared_ptr<const nlohmann::json>>(file, why, readJson, absent)
        .value_or(nullptr);
}

}  // namespace engine
