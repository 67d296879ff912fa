#pragma once

#include <string>
#include <vector>

#include "backends/sdl/gamepads.hpp"
#include "backends/sdl/viewport.hpp"
#include "backends/sdl/window_placement.hpp"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {
class Engine;
}

namespace engine::sdl {

/// The game window: a resizable portrait window with a vsync renderer, high-DPI aware. Turns SDL events
/// into the engine's input. One per process; main thread only.
class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens a window of `width` x `height` points. Returns false (with an error line) when SDL cannot.
    bool open(const std::string& title, int width, int height);
    /// Opens the window at `placement` (screen points). Returns false (with an error line) when SDL cannot.
    bool open(const std::string& title, const WindowPlacement& placement);
    /// The usable area of every display, the first display first; needs SDL's video started.
    static std::vector<ScreenArea> usableAreas();
    /// Where the window is now, or nothing while it is fullscreen or maximized (those are not kept).
    std::optional<WindowPlacement> placement() const;

    /// Handles pending events: pointer, touch, keys, gamepads, focus (a lost focus pauses a level), resize,
    /// quit. Returns false once the player quits.
    bool pollEvents(Engine& engine);
    /// False while the window has lost the focus or is hidden (a background browser tab); the game pauses
    /// then.
    bool focused() const { return focused_ && !hidden_; }
    void toggleFullscreen();

    /// The letterboxed game frame in drawable pixels, for this frame's drawing.
    Viewport viewport() const;
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    /// Whether the renderer waits for the display's vertical sync when it presents (as far as SDL knows).
    bool vsync() const;
    /// The refresh rate of the display the window is on, in Hz; 0 when the display does not say.
    int refreshRate() const;

    /// The window manager's frame around the client area (zeros when it has none, or does not say).
    FrameBorders frameBorders() const;

  private:
    void handle(const SDL_Event& event, Engine& engine);
    /// Puts the client area where it was asked to be once the window manager has framed it, wholly on a
    /// display.
    void settle(const WindowPlacement& asked);
    Vec2 canvasFromWindow(float wx, float wy) const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    Gamepads gamepads_;
    bool focused_ = true;
    bool hidden_ = false;
    bool quit_ = false;
};

}  // namespace engine::sdl
