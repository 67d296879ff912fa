// The cost of drawing one frame of a level-sized scene in software: a camera over ~400 tiles and arrows, and
// a canvas with ~30 images and ~10 labels, into a 540 x 960 offscreen target (the headless screenshot size);
// and of one long tiled strip mostly out of view.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "backends/sdl/offscreen.hpp"
#include "backends/sdl/scene_renderer.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/widgets.hpp"
#include "support/bare_sdl.hpp"
#include "support/sdl_libraries.hpp"
#include "support/yardstick.hpp"

namespace {

using namespace engine;

SceneObject& widget(Engine& engine, SceneObject& parent, Rect at) {
    SceneObject& object = engine.scene().create("Widget", &parent);
    object.addComponent<RectTransform>().placeTopLeft(at);
    return object;
}

void buildLevel(Engine& engine, float cameraSize) {
    auto& camera = engine.scene().create("Camera").addComponent<Camera>();
    camera.setMain(true);
    camera.setSize(cameraSize);
    camera.setBackground({0.1f, 0.12f, 0.2f, 1});
    // A 20 x 20 grid of tiles one unit apart, some diamonds and arrows among them.
    const char* names[] = {"Tiles/Floor", "Diamond", "Arrow"};
    for (int i = 0; i < 400; ++i) {
        SceneObject& tile = engine.scene().create("Tile");
        tile.transform().setLocalPosition(
            {static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) - 10, 0});
        tile.transform().setLocalRotation(Quat::fromEulerZ(static_cast<float>(i % 4) * 90));
        auto& renderer = tile.addComponent<SpriteRenderer>();
        renderer.setSprite(names[i % 7 == 0 ? 2 : i % 5 == 0 ? 1 : 0]);
        renderer.setOrder(i % 7 == 0 ? 1 : 0);
    }
    SceneObject& canvas = engine.scene().create("Canvas");
    canvas.addComponent<Canvas>();
    for (int i = 0; i < 30; ++i) {
        SceneObject& image =
            widget(engine, canvas, {40.0f + (i % 6) * 170, 1200.0f + (i / 6) * 140, 150, 120});
        auto& picture = image.addComponent<Image>();
        if (i % 3 == 0) picture.setSpriteName("Diamond");
        if (i % 4 == 0) image.addComponent<Button>();
    }
    for (int i = 0; i < 10; ++i) {
        auto& text = widget(engine, canvas, {40, 40.0f + i * 100, 1000, 90}).addComponent<Text>();
        text.fontSize = 48;
        text.setText("Level <b>" + std::to_string(i + 1) + "</b> <size=32>of 144</size>");
    }
}

void BM_RenderLevelFrame(benchmark::State& state) {
    log().setEcho(false);
    const bench::SdlLibraries libraries;
    {
        Engine::Options options;
        options.dataDir.clear();
        options.assetsDir = ARROWDASH_TEST_FIXTURES;
        Engine engine(options);
        buildLevel(engine, static_cast<float>(state.range(0)));
        engine.frame(1.0f / 60);
        sdl::Offscreen offscreen(540, 960);
        sdl::SceneRenderer renderer(offscreen.renderer(), engine.config());
        const auto viewport = sdl::Viewport::fit(offscreen.width(), offscreen.height());
        renderer.draw(engine, viewport);  // loads the textures and text runs once
        for (auto _ : state) renderer.draw(engine, viewport);
        state.counters["sprites"] =
            static_cast<double>(spriteDrawList(engine, *mainCamera(engine), Camera::kPortraitAspect).size());
    }
}
// Arg: the camera's half-height in world units (5 shows about 80 of the sprites, 11 about 250).
BENCHMARK(BM_RenderLevelFrame)->Arg(5)->Arg(11)->Unit(benchmark::kMillisecond);

// The yardstick: the same sprites drawn with bare SDL calls (no canvas).
void BM_RenderLevelFrameBareSdl(benchmark::State& state) {
    log().setEcho(false);
    const bench::SdlLibraries libraries;
    {
        Engine::Options options;
        options.dataDir.clear();
        options.assetsDir = ARROWDASH_TEST_FIXTURES;
        Engine engine(options);
        buildLevel(engine, static_cast<float>(state.range(0)));
        engine.frame(1.0f / 60);
        sdl::Offscreen offscreen(540, 960);
        bench::BareSprites sprites(offscreen.renderer(), engine, *mainCamera(engine), 540, 960);
        for (auto _ : state) sprites.draw();
        state.counters["sprites"] = static_cast<double>(sprites.size());
    }
}
BENCHMARK(BM_RenderLevelFrameBareSdl)->Arg(5)->Arg(11)->Unit(benchmark::kMillisecond);
ARROWDASH_YARDSTICK("BM_RenderLevelFrame/5", "BM_RenderLevelFrameBareSdl/5");
ARROWDASH_YARDSTICK("BM_RenderLevelFrame/11", "BM_RenderLevelFrameBareSdl/11");

// One tiled 1 x 200 strip of a 1 x 1 sprite, turned 30 degrees, of which the camera sees a stretch: the draw
// list and the frame should cost what the visible tiles cost, not the 200.
void BM_TiledStrip(benchmark::State& state) {
    log().setEcho(false);
    const bench::SdlLibraries libraries;
    {
        Engine::Options options;
        options.dataDir.clear();
        options.assetsDir = ARROWDASH_TEST_FIXTURES;
        Engine engine(options);
        auto& camera = engine.scene().create("Camera").addComponent<Camera>();
        camera.setMain(true);
        SceneObject& strip = engine.scene().create("Strip");
        // Through the middle of the view, 100 units either way.
        strip.transform().setLocalRotation(Quat::fromEulerZ(30));
        auto& renderer = strip.addComponent<SpriteRenderer>();
        renderer.setSprite("Tiles/Floor");
        renderer.setTiled({200, 1});
        engine.frame(1.0f / 60);
        sdl::Offscreen offscreen(540, 960);
        sdl::SceneRenderer scene(offscreen.renderer(), engine.config());
        const auto viewport = sdl::Viewport::fit(offscreen.width(), offscreen.height());
        scene.draw(engine, viewport);
        bench::BareSprites bare(offscreen.renderer(), engine, camera, 540, 960);
        for (auto _ : state) {
            if (state.range(0) == 2)
                bare.draw();
            else if (state.range(0) == 1)
                scene.draw(engine, viewport);
            else
                benchmark::DoNotOptimize(spriteDrawList(engine, camera, Camera::kPortraitAspect));
        }
        state.counters["tiles"] =
            static_cast<double>(spriteDrawList(engine, camera, Camera::kPortraitAspect).size());
    }
}
// Arg: 0 builds the draw list only, 1 draws the whole frame, 2 draws the same tiles with bare SDL calls.
BENCHMARK(BM_TiledStrip)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
ARROWDASH_YARDSTICK("BM_TiledStrip/1", "BM_TiledStrip/2");

}  // namespace
