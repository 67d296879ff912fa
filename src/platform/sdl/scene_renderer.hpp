#pragma once

#include <memory>

#include "platform/sdl/text_cache.hpp"
#include "platform/sdl/viewport.hpp"

struct SDL_Renderer;

namespace ad {
class Config;
class Engine;
}  // namespace ad

namespace ad::sdl {

/// Draws what the scene holds into an SDL renderer: the letterbox bars, then the game frame.
/// Borrows the renderer for its own lifetime; main thread only.
class SceneRenderer {
  public:
    /// Fonts come from the "font" and "fontBold" settings.
    SceneRenderer(SDL_Renderer* renderer, const Config& config);

    /// Draws one frame into `viewport` (drawable pixels).
    void draw(Engine& engine, const Viewport& viewport);
    /// Shows what was drawn.
    void present();

    TextCache& text() { return text_; }

  private:
    SDL_Renderer* renderer_;
    TextCache text_;
};

}  // namespace ad::sdl
