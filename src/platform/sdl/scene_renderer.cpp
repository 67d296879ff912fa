/*
 * Paints the frame's backdrop, black over the whole output and a flat colour inside the viewport,
 * and shows it in a separate step.
 */
#include "platform/sdl/scene_renderer.hpp"

#include <SDL.h>

#include "platform/config.hpp"
#include "platform/engine.hpp"

namespace ad::sdl {

namespace {
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const Config& config)
    : renderer_(renderer),
      text_(renderer, config.string("font", kDefaultFont), config.string("fontBold", kDefaultBoldFont)) {}

void SceneRenderer::draw(Engine& engine, const Viewport& viewport) {
    (void)engine;
    // Drawing coordinates are relative to the viewport, so it is reset before the frame is placed
    // in output pixels.
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect frame{viewport.x, viewport.y, viewport.width, viewport.height};
    SDL_SetRenderDrawColor(renderer_, 40, 44, 52, 255);
    SDL_RenderFillRect(renderer_, &frame);
    text_.endFrame();
}

void SceneRenderer::present() {
    // SDL's back buffer is undefined after this, so pixels must be read before it.
    SDL_RenderPresent(renderer_);
}

}  // namespace ad::sdl
