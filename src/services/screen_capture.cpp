/*
 * Takes the frame through the installed capturer and tells a missing capturer from a failed read
 * by the error it logs; the caller gets empty bytes for both.
 */
#include "services/screen_capture.hpp"

#include <memory>

#include "engine/log.hpp"

namespace engine {

std::vector<uint8_t> ScreenCapture::capturePng() {
    if (!capturer_) {
        log().error("screen capture: this run has no screen to read back");
        return {};
    }
    std::vector<uint8_t> png = capturer_();
    if (png.empty()) log().error("screen capture: the frame could not be read back");
    return png;
}

ScreenCapture& screenCapture(Engine& engine) {
    if (auto* existing = engine.system<ScreenCapture>()) return *existing;
    return engine.addSystem(std::make_unique<ScreenCapture>());
}

}  // namespace engine
