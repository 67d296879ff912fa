#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backends/sdl/capture.hpp"

namespace engine {
class Engine;
}

namespace engine::sdl {

class Offscreen;
class SceneRenderer;

/// The headless runs' screen: draws the engine's scene into a software renderer in memory, exactly as the
/// window would, on demand. Starts SDL (no video device needed) on first use and stops it when destroyed.
/// Main thread only.
class OffscreenCamera {
  public:
    /// A `width` x `height` pixel screen (the default is the window's size).
    explicit OffscreenCamera(Engine& engine, int width = 540, int height = 960);
    ~OffscreenCamera();
    OffscreenCamera(const OffscreenCamera&) = delete;
    OffscreenCamera& operator=(const OffscreenCamera&) = delete;

    /// Draws the scene as it stands and reads it back; an empty image with an error line on failure.
    RgbImage capture();
    /// Draws the scene and saves it as a PNG file; the reason when that failed.
    std::optional<std::string> screenshot(const std::filesystem::path& file);
    /// Makes this the engine's screen capture until it is destroyed.
    void installCapture();

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    /// Starts SDL and the offscreen renderer once; the reason when that failed.
    std::optional<std::string> open();

    Engine& engine_;
    int width_, height_;
    bool started_ = false;
    bool installed_ = false;
    std::unique_ptr<Offscreen> offscreen_;
    std::unique_ptr<SceneRenderer> renderer_;
};

}  // namespace engine::sdl
