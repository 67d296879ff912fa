#include <fstream>
#include <iostream>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include "app/options.hpp"
#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/script.hpp"
#include "platform/sdl/capture.hpp"
#include "platform/sdl/offscreen.hpp"
#include "platform/sdl/scene_renderer.hpp"
#include "scenes/scenes.hpp"

namespace ad {

namespace {

// Draws the scene into memory on demand, exactly as the window would, and saves it as a PNG.
class HeadlessCamera {
  public:
    explicit HeadlessCamera(Engine& engine) : engine_(engine) {}
    ~HeadlessCamera() {
        renderer_.reset();
        offscreen_.reset();
        if (started_) {
            IMG_Quit();
            TTF_Quit();
            SDL_Quit();
        }
    }

    std::optional<std::string> screenshot(const std::filesystem::path& file) {
        if (!offscreen_) {
            // No video device is needed: the software renderer draws into a plain surface.
            if (SDL_Init(0) != 0 || TTF_Init() != 0)
                return std::string("cannot start SDL: ") + SDL_GetError();
            IMG_Init(IMG_INIT_PNG);
            started_ = true;
            offscreen_ = std::make_unique<sdl::Offscreen>();
            if (!offscreen_->renderer()) return std::string("no offscreen renderer");
            renderer_ = std::make_unique<sdl::SceneRenderer>(offscreen_->renderer(), engine_.config());
        }
        renderer_->draw(engine_, sdl::Viewport::fit(offscreen_->width(), offscreen_->height()));
        if (!sdl::savePng(sdl::captureFrame(offscreen_->renderer()), file))
            return "screenshot '" + file.string() + "' could not be written";
        return std::nullopt;
    }

  private:
    Engine& engine_;
    bool started_ = false;
    std::unique_ptr<sdl::Offscreen> offscreen_;
    std::unique_ptr<sdl::SceneRenderer> renderer_;
};

}  // namespace

int runHeadless(const AppOptions& options) {
    Engine::Options engineOptions = ad::engineOptions(options, /*headless=*/true);
    // A check run must not touch the player's own progress.
    if (options.autoplay && options.dataDir.empty()) engineOptions.dataDir.clear();
    Engine engine(engineOptions);
    registerGame(engine);
    if (options.autoplay)
        return checkCampaign(engine, options.firstLevel, options.lastLevel, std::cout) ? 0 : 1;
    engine.loadSceneNow(kFirstScene);

    ScriptRunner runner(engine, std::cout);
    HeadlessCamera camera(engine);
    runner.addCommand("screenshot", [&](const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 1) return "usage: screenshot FILE";
        return camera.screenshot(args[0]);
    });
    runner.addCommand("autoplay", [&](const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return "usage: autoplay on|off";
        autoplay(engine).setEnabled(args[0] == "on");
        return std::nullopt;
    });
    std::optional<ScriptRunner::Failure> failure;
    if (options.script == "-") {
        failure = runner.run(std::cin);
    } else if (!options.script.empty()) {
        std::ifstream file(options.script);
        if (!file) {
            std::cerr << "arrowdash: cannot read the script '" << options.script << "'\n";
            return 2;
        }
        failure = runner.run(file);
    }
    if (failure) {
        std::cerr << "arrowdash: script line " << failure->line << ": " << failure->message << '\n';
        return 2;
    }
    return 0;
}

}  // namespace ad
