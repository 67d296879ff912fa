/*
 * Renders the engine's scene into memory whenever a picture is asked for. Both capture and
 * screenshot go through open, which starts SDL and builds the renderers on first use, then draw
 * and read the pixels back without presenting. A failed open yields an empty image or a reason,
 * and the next call tries again.
 */
#include "backends/sdl/offscreen_camera.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "backends/sdl/offscreen.hpp"
#include "backends/sdl/scene_renderer.hpp"
#include "backends/sdl/viewport.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "services/screen_capture.hpp"

namespace engine::sdl {

OffscreenCamera::OffscreenCamera(Engine& engine, int width, int height)
    : engine_(engine), width_(width), height_(height) {}

OffscreenCamera::~OffscreenCamera() {
    // The installed callback holds `this`, so it is taken out before anything it uses goes.
    if (installed_) screenCapture(engine_).setCapturer({});
    // The scene renderer borrows the offscreen one, and both need SDL, so they go in this order
    // before it quits.
    renderer_.reset();
    offscreen_.reset();
    if (started_) {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
}

std::optional<std::string> OffscreenCamera::open() {
    // `renderer_` is set last, so its presence means the steps before it succeeded.
    if (renderer_) return std::nullopt;
    if (!started_) {
        // The software renderer draws into a plain surface: no video subsystem is needed.
        if (SDL_Init(0) != 0) return std::string("cannot start SDL: ") + SDL_GetError();
        if (TTF_Init() != 0) {
            SDL_Quit();
            return std::string("cannot start SDL_ttf: ") + TTF_GetError();
        }
        IMG_Init(IMG_INIT_PNG);
        // Stays true when a later step fails, so a retry does not start SDL twice.
        started_ = true;
    }
    offscreen_ = std::make_unique<Offscreen>(width_, height_);
    if (!offscreen_->renderer()) {
        offscreen_.reset();
        return std::string("no offscreen renderer");
    }
    renderer_ = std::make_unique<SceneRenderer>(offscreen_->renderer(), engine_.config());
    return std::nullopt;
}

RgbImage OffscreenCamera::capture() {
    if (auto problem = open()) {
        log().error("offscreen capture: " + *problem);
        return {};
    }
    renderer_->draw(engine_, Viewport::fit(width_, height_));
    return captureFrame(offscreen_->renderer());
}

std::optional<std::string> OffscreenCamera::screenshot(const std::filesystem::path& file) {
    if (auto problem = open()) return problem;
    renderer_->draw(engine_, Viewport::fit(width_, height_));
    if (std::string why; !savePng(captureFrame(offscreen_->renderer()), file, &why))
        return "screenshot '" + file.string() + "' could not be written: " + why;
    return std::nullopt;
}

void OffscreenCamera::installCapture() {
    // Headless frames are not drawn; drawing the scene now gives the picture the frame just ended shows.
    screenCapture(engine_).setCapturer([this] { return encodePng(capture()); });
    installed_ = true;
}

}  // namespace engine::sdl
