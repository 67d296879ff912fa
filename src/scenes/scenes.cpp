#include "scenes/scenes.hpp"

#include "platform/engine.hpp"
#include "scenes/level_game.hpp"

namespace ad {

void registerGame(Engine& engine) {
    engine.registerScene("LevelGame", buildLevelGame);
}

}  // namespace ad
