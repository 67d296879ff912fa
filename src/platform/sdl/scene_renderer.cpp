#include "platform/sdl/scene_renderer.hpp"

#include <SDL.h>

#include "platform/engine.hpp"

namespace ad::sdl {

void SceneRenderer::draw(Engine& engine, const Viewport& viewport) {
    (void)engine;
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect frame{viewport.x, viewport.y, viewport.width, viewport.height};
    SDL_SetRenderDrawColor(renderer_, 40, 44, 52, 255);
    SDL_RenderFillRect(renderer_, &frame);
}

void SceneRenderer::present() {
    SDL_RenderPresent(renderer_);
}

}  // namespace ad::sdl
