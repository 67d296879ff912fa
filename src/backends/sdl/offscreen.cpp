/*
 * Builds a memory surface and a software renderer on it, stopping at the first failure, which is
 * logged and leaves the renderer pointer null.
 */
#include "backends/sdl/offscreen.hpp"

#include <SDL.h>

#include <string>

#include "engine/log.hpp"

namespace engine::sdl {

Offscreen::Offscreen(int width, int height) : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        log().error(std::string("offscreen surface: ") + SDL_GetError());
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) log().error(std::string("offscreen renderer: ") + SDL_GetError());
}

Offscreen::~Offscreen() {
    // The renderer draws into the surface, so it goes first.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

}  // namespace engine::sdl
