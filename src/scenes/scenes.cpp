#include "scenes/scenes.hpp"

#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "game/flow/replay_driver.hpp"
#include "game/flow/replay_shelf.hpp"
#include "game/flow/replay_watch.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/rules/names.hpp"
#include "game/rules/progress.hpp"
#include "scenes/level_components.hpp"
#include "scenes/level_game.hpp"
#include "scenes/menu.hpp"
#include "scenes/player_components.hpp"
#include "scenes/service_components.hpp"
#include "services/game_services.hpp"

namespace engine {

void registerGame(Engine& engine) {
    engine.settings().setIntRanges(progress::storedRange);
    for (std::string_view layer : {names::kArrowLayer, names::kJumpLayer, names::kGroundLayer})
        engine.components().addLayer(std::string(layer));
    registerLevelComponents(engine.components());
    registerPlayerComponents(engine.components());
    engine.registerScene("LevelGame", buildLevelGame);
    engine.registerScene("Menu", buildMenu);
    // Made before any frame, so no system is added while the systems run.
    RunRecorder& recorder = runRecorder(engine);
    replayDriver(engine);
    replayWatch(engine);
    // Runs are kept beside the progress (a store in memory keeps none), and each run that finished a level
    // goes to the game services, for a board that proves scores by playing them.
    std::shared_ptr<ReplayShelf> shelf;
    if (const std::filesystem::path& data = persistentDataPath(engine); !data.empty())
        shelf = std::make_shared<ReplayShelf>(data);
    recorder.setSink([shelf, &engine](const Replay& replay) {
        if (shelf) shelf->keep(replay);
        if (!replay.outcome.levels.empty()) gameServices(engine).submitRun(replayFileText(replay));
    });
    // A board's replay, fetched from its screen, is checked and watched like the shelf's.
    setReplayViewer(engine, [&engine](const std::string& text) { return watchReplayText(engine, text); });
}

}  // namespace engine
