// Cost of the campaign at run time: bringing a generated level into the scene (done mid-run by the next
// level's trigger, so it must fit in a frame) and a frame of play with two levels loaded.
#include <benchmark/benchmark.h>

#include "backends/desktop/desktop_services.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/level_loader.hpp"
#include "scenes/scenes.hpp"
#include "support/yardstick.hpp"

#include <nlohmann/json.hpp>

namespace {

struct Game {
    Game() : engine(engine::Engine::Options{}) {
        engine::log().setEcho(false);
        engine::installDesktopServices(engine);
        engine::registerGame(engine);
        engine.loadSceneNow("LevelGame");
        engine.frame(1.0f / 60);
    }
    engine::Engine engine;
};

void destroyLevels(engine::Engine& engine) {
    for (engine::SceneObject* root : engine.scene().findAllWithTag("Level")) engine.scene().destroy(root);
    engine.frame(1.0f / 60);
}

// Loading one level text and copying its template (the template itself is parsed once and cached).
void BM_LoadLevel(benchmark::State& state) {
    Game game;
    const std::string level = "Level" + std::to_string(state.range(0));
    engine::LevelLoader& loader = *engine::LevelLoader::_instance.get();
    const size_t before = game.engine.scene().objectCount();
    size_t placed = 0;
    for (auto _ : state) {
        loader.InitiateLevel(level);
        placed = game.engine.scene().objectCount() - before;
        state.PauseTiming();
        destroyLevels(game.engine);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(placed);
}
BENCHMARK(BM_LoadLevel)->Arg(1)->Arg(72)->Arg(144)->Unit(benchmark::kMicrosecond);

// The yardstick of a level load: parsing the same level text and its template with nlohmann_json alone (the
// texts already in memory), what any loader must do before it places a thing.
void BM_ParseLevelJson(benchmark::State& state) {
    Game game;
    const std::string n = std::to_string(state.range(0));
    const std::string level = *game.engine.resources().loadText("Levels/Level1/Level" + n);
    const std::string prefab = *game.engine.resources().loadText("Prefabs/Level" + n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(level));
        benchmark::DoNotOptimize(nlohmann::json::parse(prefab));
    }
    state.counters["bytes"] = static_cast<double>(level.size() + prefab.size());
}
BENCHMARK(BM_ParseLevelJson)->Arg(1)->Arg(72)->Arg(144)->Unit(benchmark::kMicrosecond);
ARROWDASH_YARDSTICK("BM_LoadLevel/1", "BM_ParseLevelJson/1");
ARROWDASH_YARDSTICK("BM_LoadLevel/72", "BM_ParseLevelJson/72");
ARROWDASH_YARDSTICK("BM_LoadLevel/144", "BM_ParseLevelJson/144");

// One frame of the game scene with a level and the next one loaded (physics, updates, animation; no drawing).
void BM_FrameWithTwoLevels(benchmark::State& state) {
    Game game;
    engine::LevelLoader& loader = *engine::LevelLoader::_instance.get();
    loader.InitiateLevel("Level" + std::to_string(state.range(0)));
    loader.InitiateLevel("Level" + std::to_string(state.range(0) + 1));
    for (auto _ : state) game.engine.frame(1.0f / 60);
    state.counters["objects"] = static_cast<double>(game.engine.scene().objectCount());
}
BENCHMARK(BM_FrameWithTwoLevels)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
