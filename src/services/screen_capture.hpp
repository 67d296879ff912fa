#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/engine.hpp"

namespace engine {

/// Reads back the picture on the screen. The front end installs how (the window's renderer, or the headless
/// runner's offscreen one); without a capturer nothing can be captured.
class ScreenCapture : public EngineSystem {
  public:
    /// PNG bytes of the frame just drawn, or empty when reading it back failed.
    using Capturer = std::function<std::vector<uint8_t>()>;

    /// Installs how the screen is read back; an empty capturer removes it.
    void setCapturer(Capturer capturer) { capturer_ = std::move(capturer); }
    /// The frame just drawn as 24-bit RGB of the screen's pixel size, PNG-encoded; empty (logged) on failure.
    std::vector<uint8_t> capturePng();

  private:
    Capturer capturer_;
};

/// The engine's screen capture, created on first use.
ScreenCapture& screenCapture(Engine& engine);

}  // namespace engine
