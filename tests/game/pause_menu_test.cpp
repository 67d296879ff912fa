// The pause card in the real game scene: P, Start or a lost window focus show it over a running level, the
// game stands still under it, Resume counts 3-2-1 before the run goes on, Map leaves for the level map.
#include <gtest/gtest.h>

#include <string>

#include "engine/pause.hpp"
#include "engine/physics.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/ui_manager.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

using State = PauseSystem::State;

class PauseCardTest : public GameTest {
  protected:
    void key(const std::string& name) {
        engine.input().pressKey(name);
        frames(1);
    }
    bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
    std::string countdown() {
        return object("LevelCanvas/PausePanel/Countdown").getComponent<Text>()->text();
    }
    Vec3 runner() { return PlayerController::_instance->transform().position(); }
    std::string focused() {
        Button* button = ui(engine).focus().focused();
        return button ? button->object().name() : "";
    }
    PauseSystem& pause() { return pauseSystem(engine); }
};

TEST_F(PauseCardTest, PauseHoldsTheRunAndResumeCountsDownBeforeItGoesOn) {
    enterQuietLevel();
    ASSERT_TRUE(PlayerController::_instance);
    EXPECT_FALSE(shown("LevelCanvas/PausePanel"));
    key("p");
    ASSERT_EQ(pause().state(), State::Paused);
    EXPECT_TRUE(shown("LevelCanvas/PausePanel/Card/Resume"));
    EXPECT_TRUE(shown("LevelCanvas/PausePanel/Card/Map"));
    EXPECT_FALSE(shown("LevelCanvas/PausePanel/Countdown"));
    const Vec3 held = runner();
    run(2);
    EXPECT_EQ(runner().y, held.y);

    // By keyboard: the focus starts on Resume, the card's default; Enter presses it.
    EXPECT_EQ(focused(), "Resume");
    key("return");
    ASSERT_EQ(pause().state(), State::CountingDown);
    EXPECT_FALSE(shown("LevelCanvas/PausePanel/Card"));
    EXPECT_TRUE(shown("LevelCanvas/PausePanel/Countdown"));
    EXPECT_EQ(countdown(), "3");
    run(1.5f);
    EXPECT_EQ(countdown(), "2");
    EXPECT_EQ(runner().y, held.y);
    run(1.5f);
    EXPECT_EQ(pause().state(), State::Running);
    EXPECT_FALSE(shown("LevelCanvas/PausePanel"));
    run(0.5f);
    EXPECT_GT(runner().y, held.y + 1);
}

TEST_F(PauseCardTest, MapLeavesThePauseAndTheLevelAtOnce) {
    enterQuietLevel();
    engine.input().pressButton(GamepadButton::Start);
    frames(1);
    ASSERT_EQ(pause().state(), State::Paused);
    ASSERT_TRUE(object("LevelCanvas/PausePanel/Card/Map").getComponent<Button>()->press());
    EXPECT_EQ(pause().state(), State::Running);
    run(0.5f);
    EXPECT_TRUE(LevelManager::_instance->Canvas2->visible());
    EXPECT_FALSE(LevelManager::_instance->Canvas1->visible());
    EXPECT_EQ(countTagged("Level"), 0);
    EXPECT_FALSE(shown("LevelCanvas/PausePanel"));
}

TEST_F(PauseCardTest, LosingTheWindowPausesAndComingBackCountsDown) {
    enterQuietLevel();
    pause().focusLost();
    EXPECT_TRUE(shown("LevelCanvas/PausePanel/Card"));
    pause().focusGained();
    EXPECT_EQ(pause().state(), State::CountingDown);
    EXPECT_EQ(countdown(), "3");
    run(3.1f);
    EXPECT_EQ(pause().state(), State::Running);
}

TEST_F(PauseCardTest, NoPauseOnTheMapTheHelpCardOrTheGameOverCard) {
    startGame();
    key("p");
    pause().focusLost();
    EXPECT_EQ(pause().state(), State::Running);

    // The first entry ever shows the help card, which holds the game already.
    pressLevel(1);
    run(0.5f);
    ASSERT_TRUE(shown("LevelCanvas/HelpPanel"));
    key("p");
    EXPECT_EQ(pause().state(), State::Running);
    ASSERT_TRUE(object("LevelCanvas/HelpPanel/Card/Close").getComponent<Button>()->press());
    run(0.3f);
    key("p");
    EXPECT_EQ(pause().state(), State::Paused);
    pause().stop();

    // With the game-over card up there is nothing to pause.
    UIManager::_instance->GameOverShownPanel->setActive(true);
    key("p");
    EXPECT_EQ(pause().state(), State::Running);
}

}  // namespace
}  // namespace engine::test
