// The game played with the keyboard and with a gamepad (SDL's virtual pad, through the same game controller
// path as a real one): the focus moves over the shown screen, Enter / South press, Back goes back, and in a
// level Space and South tap.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "backends/sdl/gamepads.hpp"
#include "engine/layers.hpp"
#include "engine/pause.hpp"
#include "engine/physics.hpp"
#include "engine/script.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

class MenuInputTest : public GameTest {
  protected:
    MenuInputTest() {
        // Frames run the way the front ends run them: read the pad's events, then the frame.
        script.setBeforeFrame([this] {
            if (!sdl::VirtualGamepad::running()) return;
            SDL_Event event;
            while (SDL_PollEvent(&event)) pads.handle(event, engine.input());
        });
    }
    ~MenuInputTest() override {
        if (!sdl::VirtualGamepad::running()) return;
        if (pad.attached()) pad.detach();
        pads.closeAll();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    void line(const std::string& text) { ASSERT_EQ(script.runLine(text), std::nullopt) << text; }
    void press(const std::string& button) {
        ASSERT_EQ(pad.setButton(button, true), "");
        script.runFrames(1);
        ASSERT_EQ(pad.setButton(button, false), "");
        script.runFrames(1);
    }
    void attach() {
        ASSERT_EQ(pad.attach(), "");
        script.runFrames(1);
        ASSERT_EQ(pads.count(), 1);
    }
    std::string focused() {
        Button* button = ui(engine).focus().focused();
        return button ? button->object().parent()->name() + "/" + button->object().name() : "";
    }
    bool inLevel() { return LevelManager::_instance->Canvas1->visible(); }

    std::ostringstream out;
    ScriptRunner script{engine, out};
    sdl::Gamepads pads{/*virtualOnly=*/true};
    sdl::VirtualGamepad pad;
};

TEST_F(MenuInputTest, TheKeyboardWalksTheMapIntoALevelAndThroughTheHelpCard) {
    startGame();
    line("key down");
    EXPECT_EQ(focused(), "1/ButtonLevel");  // only level 1 is open
    line("key down");
    EXPECT_EQ(focused(), "MenuLevel/PlayMax");
    line("key right");
    EXPECT_EQ(focused(), "MenuLevel/NextPage");
    line("key left");
    line("key up");
    EXPECT_EQ(focused(), "1/ButtonLevel");
    line("key return");
    line("wait 0.5");
    ASSERT_TRUE(inLevel());
    EXPECT_EQ(engine.settings().getInt(progress::kValuePlayLevel, -1), 0);
    // The help card comes up with the focus on its answer; a lone Enter closes it.
    EXPECT_EQ(focused(), "Card/Close");
    line("key return");
    EXPECT_FALSE(LevelManager::_instance->HelpPanel->activeSelf());
    EXPECT_EQ(engine.settings().getInt(progress::kHelpPanel, 0), 1);
}

TEST_F(MenuInputTest, AGamepadPluggedInLaterWalksTheMenusAndBackLeaves) {
    startGame();
    line("frames 10");
    attach();
    press("dpdown");
    EXPECT_EQ(focused(), "1/ButtonLevel");
    press("dpdown");
    EXPECT_EQ(focused(), "MenuLevel/PlayMax");
    // The left stick pushed over moves once per push.
    ASSERT_EQ(pad.setStick(0, -1), "");
    script.runFrames(3);
    EXPECT_EQ(focused(), "1/ButtonLevel");
    ASSERT_EQ(pad.setStick(0, 0), "");
    script.runFrames(1);
    press("a");
    line("wait 0.5");
    ASSERT_TRUE(inLevel());
    EXPECT_EQ(focused(), "Card/Close");
    press("a");
    EXPECT_FALSE(LevelManager::_instance->HelpPanel->activeSelf());
    // East is Back: during the run it pauses; on the bare map it leaves for the scene "Menu".
    line("wait 0.5");
    press("b");
    EXPECT_EQ(pauseSystem(engine).state(), PauseSystem::State::Paused);
    press("dpdown");
    EXPECT_EQ(focused(), "Card/Map");
    press("a");
    ASSERT_FALSE(inLevel());
    press("b");
    EXPECT_EQ(engine.activeSceneName(), "Menu");
    // Unplugged, the pad is closed and its buttons are gone.
    ASSERT_EQ(pad.detach(), "");
    script.runFrames(1);
    EXPECT_EQ(pads.count(), 0);
}

// Unplugging the pad mid-run leaves the player without controls: the run pauses, as leaving the window does,
// instead of running on into the first hazard.
TEST_F(MenuInputTest, UnpluggingThePadDuringARunPausesIt) {
    engine.settings().setInt(progress::kHelpPanel, 1);
    engine.settings().setInt(progress::kValueMaxLevel, 3);
    startGame();
    attach();
    pressLevel(3);
    line("wait 1.5");
    ASSERT_NE(PlayerController::_instance.get(), nullptr);
    ASSERT_EQ(pad.detach(), "");
    line("wait 3");
    EXPECT_EQ(pauseSystem(engine).state(), PauseSystem::State::Paused);
    EXPECT_TRUE(engine.scene().findPath("LevelCanvas/PausePanel/Card")->activeInHierarchy());
    EXPECT_NE(PlayerController::_instance.get(), nullptr) << "the runner is still alive";
    EXPECT_EQ(pads.count(), 0);
}

// Level 1 entered with the help already seen, run until the look-ahead line lies on an arrow that turns.
class TapInLevel : public MenuInputTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void untilAnArrowTurns() {
        engine.settings().setInt(progress::kHelpPanel, 1);
        startGame();
        pressLevel(1);
        for (int i = 0; i < 60 * 30; ++i) {
            script.runFrames(1);
            PlayerController* player = PlayerController::_instance.get();
            if (!player || !player->MoveMent) continue;
            SceneObject& tile = player->MoveMent.collider->object();
            if (tile.layer() == Layers::id("Number") && tile.transform().eulerZ() != 0) return;
        }
        FAIL() << "no turning arrow came in sight";
    }
};

TEST_P(TapInLevel, TurnsTheCharacterAtAnArrow) {
    attach();
    untilAnArrowTurns();
    PlayerController* player = PlayerController::_instance.get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->_rb->velocity().x, 0);
    const std::string how = GetParam();
    if (how == "gamepad a") {
        press("a");
    } else {
        line(how);
    }
    EXPECT_NE(player->_rb->velocity().x, 0) << how;
    EXPECT_EQ(player->_rb->velocity().y, 0) << how;
}

INSTANTIATE_TEST_SUITE_P(Inputs, TapInLevel, ::testing::Values("key space", "tap", "gamepad a"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

TEST_F(TapInLevel, DuringARunNoFocusShowsAndOnlyATapSteers) {
    attach();
    untilAnArrowTurns();
    // Arrows, Tab and the d-pad find nothing to focus (the in-level Back button stays out of reach).
    line("key down");
    line("key tab");
    press("dpleft");
    EXPECT_EQ(focused(), "");
    line("key return");
    EXPECT_EQ(PlayerController::_instance->_rb->velocity().x, 0);
    EXPECT_TRUE(inLevel());
    press("a");
    EXPECT_NE(PlayerController::_instance->_rb->velocity().x, 0);
    EXPECT_TRUE(inLevel());
}

}  // namespace
}  // namespace engine::test
