#include "backends/sdl/link_opener.hpp"

#include <cstdlib>
#include <string_view>

#include <SDL.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <unistd.h>
#endif

namespace engine::sdl {

namespace {

/// Whether the system has a handler to give addresses to. On Linux SDL hands them to xdg-open in a process of
/// its own and cannot tell whether that worked, so a missing xdg-open must be found out beforehand.
bool handlerPresent() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (dir.empty()) continue;
        const std::string candidate = std::string(dir) + "/xdg-open";
        if (access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

}  // namespace

bool LinkOpener::openUrl(const std::string& url) {
    return handlerPresent() && SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace engine::sdl
