/*
 * Checks who is placed in a level and where. The choice goes in through saved settings, and the
 * result is read back from the objects tagged Player, whose name is the character's index. Two
 * tests go through a level press and must let its delay pass; the others call the UIManager
 * singleton directly on the started game.
 */
#include <gtest/gtest.h>

#include "engine/camera.hpp"
#include "engine/physics.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/rotation_camera.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

class SpawnTest : public GameTest {
  protected:
    void enter(int level) {
        engine.settings().setInt(progress::kHelpPanel, 1);
        startGame();
        pressLevel(level);
        frames(7);  // the level and the character come 0.1 s after the press
    }
    std::vector<SceneObject*> players() { return engine.scene().findAllWithTag("Player"); }
};

TEST_F(SpawnTest, CharacterStandsHalfAUnitBelowTheStartPieceAndTheCameraOnIt) {
    enter(1);
    ASSERT_EQ(players().size(), 1u);
    SceneObject& player = *players().front();
    EXPECT_EQ(player.name(), "0");
    const Vec2 start = engine.scene().findWithTag("LevelUp")->getComponent<Collider>()->bounds().center;
    UIManager& screens = *UIManager::_instance.get();
    EXPECT_FLOAT_EQ(screens.pos.x, start.x);
    EXPECT_FLOAT_EQ(screens.pos.y, start.y - 0.5f);
    EXPECT_FLOAT_EQ(screens.pos.z, -10);  // kept lowered for the camera
    const Vec3 camera = RotationCamera::_instance->mainCamera->transform().position();
    EXPECT_FLOAT_EQ(camera.x, start.x);
    EXPECT_FLOAT_EQ(camera.y, start.y - 0.5f);
    EXPECT_FLOAT_EQ(camera.z, -10);
}

TEST_F(SpawnTest, FirstLevelIsAlwaysPlayedWithCharacterZero) {
    // Mode 3 with number 5 would place character 5 on a later level, as the random row of the
    // table below shows for 7. Level 1 has to override it and leave both flags down.
    engine.settings().setInt(progress::kCheck, 3);
    engine.settings().setInt(progress::kRandomNumber, 5);
    enter(1);
    ASSERT_EQ(players().size(), 1u);
    EXPECT_EQ(players().front()->name(), "0");
    EXPECT_FALSE(CharacterManager::_instance->CheckRandom);
    EXPECT_FALSE(CharacterManager::_instance->checkFace);
}

TEST_F(SpawnTest, ChoiceModeDecidesWhoIsPlaced) {
    struct Case {
        const char* what;
        int check;
        int chosen;  // "Choosed" index set to 1, or -1
        int randomNumber;
        int playLevel;
        const char* placed;
        bool fault;  // logged: no mode places anyone, so character 0 runs
    };
    const Case cases[] = {
        {"one chosen", 1, 4, 0, 3, "4", false},
        {"random pick", 3, -1, 7, 3, "7", false},
        {"nobody chosen", 0, -1, 0, 3, "0", true},
        // Out-of-range entries are held to their range, and the read is logged.
        {"a negative level reads as the first", 1, 2, 0, -1, "0", true},
        {"a drawn number past the roster reads as the last", 2, -1, 31, 3, "19", true},
    };
    for (const Case& c : cases) {
        // Clearing settings and log keeps one row's choice or error from leaking into the next.
        // The row's values go in after the start and are read when RandomOrNoRandom runs.
        engine.settings().deleteAll();
        log().clear();
        startGame();
        engine.settings().setInt(progress::kCheck, c.check);
        if (c.chosen >= 0) engine.settings().setInt(progress::choosed(c.chosen), 1);
        engine.settings().setInt(progress::kRandomNumber, c.randomNumber);
        engine.settings().setInt(progress::kValuePlayLevel, c.playLevel);
        UIManager::_instance->RandomOrNoRandom();
        frames(1);
        const auto placed = players();
        ASSERT_EQ(placed.size(), 1u) << c.what;
        EXPECT_EQ(placed.front()->name(), c.placed) << c.what;
        // Compared both ways: a fault row must log an error, and a row with a valid choice must
        // log none.
        EXPECT_EQ(log().count(LogLevel::Error) > 0, c.fault) << c.what;
    }
}

TEST_F(SpawnTest, NoLevelNoCharacter) {
    startGame();
    UIManager::_instance->startSequence(UIManager::_instance->findObject());
    // Well past the 0.1 s placement delay, so an empty list means nobody was placed, not that the
    // test looked too early.
    run(0.3f);
    EXPECT_TRUE(players().empty());
    EXPECT_TRUE(logged("no loaded level"));
}

}  // namespace
}  // namespace engine::test
