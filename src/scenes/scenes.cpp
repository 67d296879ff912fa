#include "scenes/scenes.hpp"

#include "engine/engine.hpp"
#include "game/rules/names.hpp"
#include "game/rules/progress.hpp"
#include "scenes/level_components.hpp"
#include "scenes/level_game.hpp"
#include "scenes/menu.hpp"
#include "scenes/player_components.hpp"
#include "scenes/service_components.hpp"

namespace engine {

void registerGame(Engine& engine) {
    engine.settings().setIntRanges(progress::storedRange);
    for (std::string_view layer : {names::kArrowLayer, names::kJumpLayer, names::kGroundLayer})
        engine.components().addLayer(std::string(layer));
    registerLevelComponents(engine.components());
    registerPlayerComponents(engine.components());
    engine.registerScene("LevelGame", buildLevelGame);
    engine.registerScene("Menu", buildMenu);
}

}  // namespace engine
