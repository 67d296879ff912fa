// The character in the real game scene: placed on level 1's start piece, it books the level and runs.

#include <gtest/gtest.h>

#include "engine/physics.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

TEST_F(GameTest, APlacedCharacterBooksTheStartPieceAndRunsUp) {
    startGame();
    pressLevel(1);
    run(0.5f);
    PlayerController* player = PlayerController::_instance.get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->object().tag(), "Player");
    EXPECT_GE(engine.settings().getInt(progress::kValueMaxLevel), 1);
    EXPECT_FALSE(GameManager::_instance->levelToLoadAgain.empty());
    EXPECT_GT(player->_rb->velocity().y, 0);
    EXPECT_GT(player->CountItems, 0) << "the level's diamonds were counted";
}

}  // namespace
}  // namespace engine::test
