#pragma once

#include "platform/sdl/viewport.hpp"

struct SDL_Renderer;

namespace ad {
class Engine;
}

namespace ad::sdl {

/// Draws what the scene holds into an SDL renderer: the letterbox bars, then the game frame.
/// Borrows the renderer for its own lifetime; main thread only.
class SceneRenderer {
  public:
    explicit SceneRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

    /// Draws one frame into `viewport` (drawable pixels).
    void draw(Engine& engine, const Viewport& viewport);
    /// Shows what was drawn.
    void present();

  private:
    SDL_Renderer* renderer_;
};

}  // namespace ad::sdl
