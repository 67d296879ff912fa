/*
 * Hands the address to SDL and turns its zero-on-success result into a bool.
 */
#include "platform/sdl/link_opener.hpp"

#include <SDL.h>

namespace ad::sdl {

bool LinkOpener::openUrl(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace ad::sdl
