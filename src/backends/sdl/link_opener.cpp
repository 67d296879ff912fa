#include "backends/sdl/link_opener.hpp"

#include <SDL.h>

namespace engine::sdl {

bool LinkOpener::openUrl(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace engine::sdl
