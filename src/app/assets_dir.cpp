/*
 * Finds the content folder by testing places on disk, and gives it back as an absolute path. A
 * folder named by option or environment goes through checked, whose answer is final: a bad one
 * fails instead of falling back. Only with neither are the places beside the program tried, in
 * order. The error text is written only on failure.
 */
#include "app/assets_dir.hpp"

#include <SDL.h>

#include <cstdlib>
#include <vector>

namespace engine {

namespace {

// The error_code overloads make a missing or unreadable path count as false instead of throwing;
// sprites/ and sounds/ are not tested.
bool holdsContent(const std::filesystem::path& dir) {
    std::error_code ec;
    return std::filesystem::is_directory(dir / "resources", ec) &&
           std::filesystem::is_regular_file(dir / "settings.json", ec);
}

std::optional<std::filesystem::path> checked(const std::filesystem::path& dir, const std::string& from,
                                             std::string& error) {
    if (holdsContent(dir)) return std::filesystem::absolute(dir).lexically_normal();
    error = from + " '" + dir.string() + "' holds no game content (resources/ and settings.json)";
    return std::nullopt;
}

// The folder of the running program, with a trailing separator; empty when SDL cannot tell.
std::filesystem::path programFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    std::filesystem::path folder(base);
    // SDL hands over ownership of the string; the path already holds its own copy.
    SDL_free(base);
    return folder;
}

}  // namespace

std::optional<std::filesystem::path> findAssets(const std::filesystem::path& chosen, std::string& error) {
    if (!chosen.empty()) return checked(chosen, "--assets", error);
    if (const char* env = std::getenv("ARROWDASH_ASSETS"); env && *env)
        return checked(env, "ARROWDASH_ASSETS", error);
    const std::filesystem::path base = programFolder();
    if (base.empty()) {
        error = std::string("cannot tell where the program is (") + SDL_GetError() +
                "): give the content folder with --assets DIR";
        return std::nullopt;
    }
    const std::vector<std::filesystem::path> candidates = {base / "assets",
                                                           base / ".." / "share" / "arrowdash"};
    // Normalizing folds the dots as text: /opt/bin/../share/arrowdash becomes
    // /opt/share/arrowdash.
    for (const auto& dir : candidates)
        if (holdsContent(dir)) return std::filesystem::absolute(dir).lexically_normal();
    error = "no game content beside the program (looked in " + candidates[0].string() + " and " +
            candidates[1].string() + "): give the content folder with --assets DIR or ARROWDASH_ASSETS";
    return std::nullopt;
}

}  // namespace engine
