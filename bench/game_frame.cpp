// A real drawn frame of the game: level 1 entered from the map and played for a few seconds by the autoplay
// player, drawn in software into the 540 x 960 screenshot target. Beside it, the yardstick: the same sprites
// (the same pictures, places, sizes, turns, tints and cuts) drawn with bare SDL calls, with the pictures
// loaded beforehand and nothing else in the scene (no canvases).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "autoplay/autoplay.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "backends/sdl/offscreen.hpp"
#include "backends/sdl/scene_renderer.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "game/rules/progress.hpp"
#include "scenes/scenes.hpp"
#include "support/bare_sdl.hpp"
#include "support/sdl_libraries.hpp"
#include "support/yardstick.hpp"

namespace {

using namespace engine;

constexpr int kWidth = 540;
constexpr int kHeight = 960;

/// The game with level 1 under way, and SDL started for drawing.
struct PlayedLevel {
    PlayedLevel() : engine(Engine::Options{}) {
        log().setEcho(false);
        installDesktopServices(engine);
        registerGame(engine);
        engine.settings().setInt(progress::kHelpPanel, 1);
        engine.loadSceneNow("LevelGame");
        engine.frame(1.0f / 60);
        SceneObject* button =
            engine.scene().find("MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel");
        if (Button* press = button ? button->getComponent<Button>() : nullptr) press->press();
        autoplay(engine).setEnabled(true);
        for (int i = 0; i < 360; ++i) engine.frame(1.0f / 60);
    }
    /// Hides every canvas, so that only the world's sprites are drawn.
    void hideCanvases() {
        for (SceneObject* root : engine.scene().roots())
            if (root->getComponent<Canvas>()) root->setActive(false);
    }
    bench::SdlLibraries libraries;  // first in, last out: it outlives the engine and the drawing
    Engine engine;
};

void BM_GameFrame(benchmark::State& state) {
    PlayedLevel game;
    if (state.range(0) == 0) game.hideCanvases();
    sdl::Offscreen offscreen(kWidth, kHeight);
    sdl::SceneRenderer renderer(offscreen.renderer(), game.engine.config());
    const auto viewport = sdl::Viewport::fit(kWidth, kHeight);
    renderer.draw(game.engine, viewport);  // pictures and text runs are loaded once
    for (auto _ : state) renderer.draw(game.engine, viewport);
    state.counters["sprites"] = static_cast<double>(
        spriteDrawList(game.engine, *mainCamera(game.engine), static_cast<float>(kWidth) / kHeight).size());
}
// Arg 0: the world's sprites only (what the yardstick draws); 1: the whole frame, canvases and labels too.
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_GameFrameBareSdl(benchmark::State& state) {
    PlayedLevel game;
    sdl::Offscreen offscreen(kWidth, kHeight);
    bench::BareSprites sprites(offscreen.renderer(), game.engine, *mainCamera(game.engine), kWidth, kHeight);
    for (auto _ : state) sprites.draw();
    state.counters["sprites"] = static_cast<double>(sprites.size());
}
BENCHMARK(BM_GameFrameBareSdl)->Unit(benchmark::kMicrosecond);
ARROWDASH_YARDSTICK("BM_GameFrame/0", "BM_GameFrameBareSdl");

}  // namespace
