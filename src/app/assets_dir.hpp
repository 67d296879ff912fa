#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// Where the game's content (`resources/`, `sprites/`, `sounds/`, `settings.json`) is: `chosen` (from
/// `--assets DIR`) when given, else `$ARROWDASH_ASSETS` when set, else beside the program (SDL's base path):
/// `<base>/assets` in the build tree, `<base>/../share/arrowdash` once installed. Returns nothing, with the
/// reason in `error`, when the folder asked for holds no content or none is found.
std::optional<std::filesystem::path> findAssets(const std::filesystem::path& chosen, std::string& error);

}  // namespace engine
