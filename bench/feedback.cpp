// The frame cost of the play feedback: one frame of the real game scene (update and software drawing into a
// 540 x 960 target) with a fall burst kept on screen, beside the same frame without one. The "updateAllocs"
// and "drawAllocs" counters are the heap allocations per frame, counted by this program's operator new: the
// game's update (the burst included) makes none, and the sprite draw list keeps its storage, so a burst adds
// none to the drawing either.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "backends/desktop/desktop_services.hpp"
#include "backends/sdl/offscreen.hpp"
#include "backends/sdl/scene_renderer.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/parts/feedback.hpp"
#include "game/rules/progress.hpp"
#include "scenes/scenes.hpp"
#include "support/sdl_libraries.hpp"

namespace {

std::atomic<long long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Pairs with the malloc above; GCC cannot see that and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace engine;

void BM_LevelFrameWithBurst(benchmark::State& state) {
    const bool burst = state.range(0) != 0;
    log().setEcho(false);
    const bench::SdlLibraries libraries;
    {
        Engine::Options options;
        options.dataDir.clear();
        // The fixture level 7 has no hazards: the character runs on for the whole measurement.
        options.resourceOverlay = ARROWDASH_TEST_FIXTURES "/game";
        Engine engine(options);
        installDesktopServices(engine);
        registerGame(engine);
        engine.settings().setInt(progress::kHelpPanel, 1);
        engine.settings().setInt(progress::kValueMaxLevel, 7);
        engine.loadSceneNow("LevelGame");
        engine.frame(1.0f / 60);
        LevelManager::_instance->Level.at(6)->child("ButtonLevel")->getComponent<Button>()->press();
        for (int i = 0; i < 30; ++i) engine.frame(1.0f / 60);

        sdl::Offscreen offscreen(540, 960);
        sdl::SceneRenderer renderer(offscreen.renderer(), engine.config());
        const auto viewport = sdl::Viewport::fit(offscreen.width(), offscreen.height());
        Feedback& feedback = *Feedback::_instance.get();
        const BurstTuning& fall = feedback.tuning().fall;
        const std::array<Color, 2> colours = feedback.tuning().characterColors.at(0);
        long long updateAllocs = 0, drawAllocs = 0;
        auto frame = [&] {
            PlayerController* player = PlayerController::_instance.get();
            const long long a = allocations.load();
            if (burst && player && feedback.particles().live() < fall.count)
                feedback.particles().emit(fall, player->transform().position(), colours);
            engine.frame(1.0f / 60);
            const long long b = allocations.load();
            renderer.draw(engine, viewport);
            updateAllocs += b - a;
            drawAllocs += allocations.load() - b;
        };
        for (int i = 0; i < 60; ++i) frame();  // textures, text runs and the pool warm up

        long long particles = 0, frames = 0;
        updateAllocs = drawAllocs = 0;
        for (auto _ : state) {
            frame();
            particles += feedback.particles().live();
            ++frames;
        }
        state.counters["particles"] = static_cast<double>(particles) / static_cast<double>(frames);
        state.counters["updateAllocs"] = static_cast<double>(updateAllocs) / static_cast<double>(frames);
        state.counters["drawAllocs"] = static_cast<double>(drawAllocs) / static_cast<double>(frames);
    }
}
// Arg: 0 the level frame alone, 1 with a fall burst on screen.
BENCHMARK(BM_LevelFrameWithBurst)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
