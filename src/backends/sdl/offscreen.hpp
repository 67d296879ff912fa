#pragma once

struct SDL_Renderer;
struct SDL_Surface;

namespace engine::sdl {

/// A software renderer drawing into a surface in memory: what headless runs draw into for screenshots.
/// Owns both; main thread only.
class Offscreen {
  public:
    /// A `width` x `height` pixel target (the default is the window's size).
    explicit Offscreen(int width = 540, int height = 960);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    /// Null when the surface or renderer could not be made (logged).
    SDL_Renderer* renderer() const { return renderer_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int width_, height_;
};

}  // namespace engine::sdl
