// Back (Escape; the gamepad's East and Back and the phone's Back are bound to it) closes the topmost panel
// first, and only on the bare level map leaves for the title screen, which asks before it quits; and a card
// that comes up has the keyboard and gamepad focus on its default answer, so a lone Enter or South answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/pause.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/menu_scripts.hpp"
#include "game/parts/erase_dialog.hpp"
#include "support/side_panels_support.hpp"

namespace engine::test {
namespace {

// The case tables are made of free functions and lambdas that receive the fixture by reference.
// They are not members, so they could not reach what the base fixtures keep protected; the
// using-declarations make those names public here.
class BackKeyTest : public GameOverPanelTest {
  public:
    // For the case tables below.
    using GameOverPanelTest::card;
    using GameOverPanelTest::countTagged;
    using GameOverPanelTest::engine;
    using GameOverPanelTest::enterLevel;
    using GameOverPanelTest::fall;
    using GameOverPanelTest::frames;
    using GameOverPanelTest::kCharacters;
    using GameOverPanelTest::kPlayAgain;
    using GameOverPanelTest::kShop;
    using GameOverPanelTest::kZoomMap;
    using GameOverPanelTest::panelAnimator;
    using GameOverPanelTest::pressLevel;
    using GameOverPanelTest::run;
    using GameOverPanelTest::screens;
    using GameOverPanelTest::shown;
    using GameOverPanelTest::startGame;
    using GameOverPanelTest::state;
    using GameOverPanelTest::tap;
    using GameOverPanelTest::tappable;

    // A failed ASSERT returns from this helper only. The calling test goes on, already marked as
    // failed, so later failures in the same test may just follow from this one.
    void pressButton(const std::string& path) {
        Button* button = object(path).getComponent<Button>();
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(button->press()) << path;
    }
    // The press and the frame belong together: the game has run once with the key pressed by the
    // time the caller looks at the result.
    void key(const char* name) {
        engine.input().pressKey(name);
        frames(1);
    }
    void back() { key("escape"); }
    // Both canvases are checked, so a moment in which the level is still drawn along with the map
    // does not count as being on the map.
    bool onMap() {
        return LevelManager::_instance->Canvas2->visible() && !LevelManager::_instance->Canvas1->visible();
    }
    // A path that finds nothing counts as not up. A check that a panel is gone therefore proves
    // more when the opening step has first asserted that the same path was up.
    bool up(const std::string& path) {
        SceneObject* found = engine.scene().findPath(path);
        return found && found->activeInHierarchy();
    }
    // Gives the path of the focused button, or an empty string when nothing has the focus, so a
    // comparison prints both paths when it fails.
    std::string focused() {
        Button* button = ui(engine).focus().focused();
        return button ? std::string(button->object().path()) : "";
    }
    PauseSystem::State pauseState() { return pauseSystem(engine).state(); }
};

// Each case opens a panel, presses Back once and looks at what is left: still the game scene, with the
// panel under the closed one on top.
struct BackCase {
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::function<void(BackKeyTest&)> open;
    std::function<void(BackKeyTest&)> expect;
};

// Takes the parameter through WithParamInterface because BackKeyTest is already a gtest fixture;
// TestWithParam would bring in a second Test base.
class BackClosesTheTopmostPanel : public BackKeyTest, public ::testing::WithParamInterface<BackCase> {};

// Runs the case's open step, one Back, a wait, and then its expect step. The scene check in
// between is common to the whole table: a Back that closed the panel but also left for the title
// screen would fail there.
TEST_P(BackClosesTheTopmostPanel, AndStaysInTheGame) {
    GetParam().open(*this);
    back();
    run(0.6f);  // a leaving panel stays half a second
    EXPECT_EQ(engine.activeSceneName(), "LevelGame");
    GetParam().expect(*this);
}

// Reaches the main menu by its button on the level map. The wait of 0.6 s outlasts the half second
// a leaving panel stays, so the map's own panel is gone before the case goes on.
void toMainMenu(BackKeyTest& t) {
    t.startGame();
    t.pressButton("MapCanvas/MenuLevel/MenuButton");
    t.run(0.6f);
}

// Shared by the cases that start from the game-over card, here and in the table of default
// answers, where Enter or South must retry.
void toGameOver(BackKeyTest& t) {
    t.enterLevel(0);
    t.fall();
}

INSTANTIATE_TEST_SUITE_P(
    Panels, BackClosesTheTopmostPanel,
    ::testing::Values(BackCase{"LeaderboardOverTheMainMenu",
                               [](BackKeyTest& t) {
                                   toMainMenu(t);
                                   t.pressButton("MapCanvas/MenuMain/Leaderboard");
                                   t.frames(1);
                                   ASSERT_TRUE(t.up("LocalLeaderboard"));
                               },
                               [](BackKeyTest& t) {
                                   // Only the upper of the two panels may close: one Back takes
                                   // the leaderboard away and leaves the main menu it was opened
                                   // over.
                                   EXPECT_FALSE(t.up("LocalLeaderboard"));
                                   EXPECT_TRUE(t.up("MapCanvas/MenuMain"));
                               }},
                      BackCase{"MainMenu", toMainMenu,
                               [](BackKeyTest& t) {
                                   EXPECT_FALSE(t.up("MapCanvas/MenuMain"));
                                   // From the main menu Back leads to the level map, one step
                                   // before the press that would leave the scene.
                                   EXPECT_TRUE(t.up("MapCanvas/MenuLevel"));
                               }},
                      BackCase{"Options",
                               [](BackKeyTest& t) {
                                   toMainMenu(t);
                                   t.pressButton("MapCanvas/MenuMain/Options");
                                   t.run(0.6f);
                               },
                               [](BackKeyTest& t) {
                                   EXPECT_FALSE(t.up("MapCanvas/OpitionsMenu"));
                                   EXPECT_TRUE(t.up("MapCanvas/MenuMain"));
                               }},
                      BackCase{"CharacterPanel",
                               [](BackKeyTest& t) {
                                   toGameOver(t);
                                   ASSERT_TRUE(t.tap(t.card(BackKeyTest::kCharacters)));
                                   t.run(0.6f);
                               },
                               [](BackKeyTest& t) {
                                   // The return to the card is judged from two sides: the panel is
                                   // no longer shown, and the card's Play Again can be tapped
                                   // again.
                                   EXPECT_FALSE(t.shown(t.state(0)));
                                   EXPECT_TRUE(t.tappable(t.card(BackKeyTest::kPlayAgain)));
                               }},
                      BackCase{"SnailShop",
                               [](BackKeyTest& t) {
                                   toGameOver(t);
                                   ASSERT_TRUE(t.tap(t.card(BackKeyTest::kShop)));
                                   t.run(0.6f);
                               },
                               [](BackKeyTest& t) {
                                   EXPECT_FALSE(t.panelAnimator().getBool("Snail"));
                                   EXPECT_TRUE(t.tappable(t.card(BackKeyTest::kPlayAgain)));
                               }},
                      BackCase{"MapZoomedOut",
                               [](BackKeyTest& t) {
                                   toGameOver(t);
                                   ASSERT_TRUE(t.tap(t.card(BackKeyTest::kZoomMap)));
                                   t.run(1.0f);
                               },
                               [](BackKeyTest& t) {
                                   EXPECT_FALSE(t.screens().isSHOW);
                                   EXPECT_TRUE(t.tappable(t.card(BackKeyTest::kPlayAgain)));
                               }},
                      BackCase{"GameOverCard", toGameOver, [](BackKeyTest& t) { EXPECT_TRUE(t.onMap()); }},
                      BackCase{"HelpCard",
                               [](BackKeyTest& t) {
                                   t.startGame();
                                   t.pressLevel(1);
                                   t.run(0.5f);
                                   ASSERT_TRUE(t.up("LevelCanvas/HelpPanel"));
                               },
                               [](BackKeyTest& t) {
                                   EXPECT_FALSE(t.up("LevelCanvas/HelpPanel"));
                                   // Closing the help must leave the player in the level; the same
                                   // press may not go on to the map.
                                   EXPECT_FALSE(t.onMap());
                               }},
                      BackCase{"EraseQuestion",
                               [](BackKeyTest& t) {
                                   t.startGame();
                                   // This key opens the erase question from the map, as the
                                   // assertion after it confirms.
                                   t.key("a");
                                   ASSERT_TRUE(EraseDialog::_instance->isOpen());
                               },
                               [](BackKeyTest& t) {
                                   EXPECT_FALSE(EraseDialog::_instance->isOpen());
                                   // The stored maximum level stands for the saved progress: Back
                                   // has to mean no, so the key must survive.
                                   EXPECT_TRUE(t.engine.settings().hasKey(progress::kValueMaxLevel))
                                       << "nothing erased";
                               }},
                      BackCase{"RunningLevelPauses",
                               [](BackKeyTest& t) {
                                   // No panel is opened here. In a running level Back has nothing
                                   // to close, so it brings up the pause card instead.
                                   t.enterLevel(0);
                                   t.run(0.5f);
                               },
                               [](BackKeyTest& t) {
                                   EXPECT_EQ(t.pauseState(), PauseSystem::State::Paused);
                                   EXPECT_TRUE(t.up("LevelCanvas/PausePanel/Card"));
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackKeyTest, OnTheBareMapBackGoesToTheTitleScreenWhichAsksBeforeQuitting) {
    startGame();
    back();
    frames(1);
    ASSERT_EQ(engine.activeSceneName(), "Menu");
    // The press that left the game scene must not count a second time on the title screen and open
    // the question there.
    EXPECT_FALSE(up("MenuCanvas/QuitPanel"));
    back();
    ASSERT_TRUE(up("MenuCanvas/QuitPanel")) << "Back asks first";
    EXPECT_FALSE(engine.quitRequested());
    // Keep is the default: the focus is on it from the next frame, Back and Enter mean it.
    frames(1);
    EXPECT_EQ(focused(), "MenuCanvas/QuitPanel/Card/Keep");
    back();
    EXPECT_FALSE(up("MenuCanvas/QuitPanel"));
    EXPECT_FALSE(engine.quitRequested());
    // Opens the question once more to answer it by Enter. back() has run just one frame, so Enter
    // falls in the very next one and must already find Keep as its answer.
    back();
    key("return");
    EXPECT_FALSE(up("MenuCanvas/QuitPanel"));
    EXPECT_FALSE(engine.quitRequested());
    back();
    // The contrast to the answers before: only pressing Quit itself raises the quit request.
    pressButton("MenuCanvas/QuitPanel/Card/Quit");
    EXPECT_TRUE(engine.quitRequested());
}

// A card that comes up answers a lone Enter, or the gamepad's South, with its default button.
struct DefaultCase {
    const char* name;
    // Chooses the device that confirms: true presses the gamepad's South, false the Enter key.
    bool pad;
    std::function<void(BackKeyTest&)> open;
    std::function<void(BackKeyTest&)> answered;
};

class CardDefault : public BackKeyTest, public ::testing::WithParamInterface<DefaultCase> {};

// Nothing moves the focus between opening the card and confirming, so the answer shows which
// button had it by default.
TEST_P(CardDefault, ALoneConfirmAnswersIt) {
    GetParam().open(*this);
    if (GetParam().pad) {
        engine.input().pressButton(GamepadButton::South);
        // key() runs a frame of its own after the press, while a gamepad press does not, so this
        // branch adds it. Both devices then get the same two frames before the result is checked.
        frames(1);
    } else {
        key("return");
    }
    frames(1);
    GetParam().answered(*this);
}

void openHelp(BackKeyTest& t) {
    t.startGame();
    t.pressLevel(1);
    t.run(0.5f);
    ASSERT_TRUE(t.up("LevelCanvas/HelpPanel"));
}
void helpClosed(BackKeyTest& t) {
    EXPECT_FALSE(t.up("LevelCanvas/HelpPanel"));
}
void openPause(BackKeyTest& t) {
    t.enterLevel(0);
    t.run(0.5f);
    t.key("p");
    ASSERT_EQ(t.pauseState(), PauseSystem::State::Paused);
}
// Confirming on the pause card leads into the countdown, not straight back to a running level.
void resumed(BackKeyTest& t) {
    EXPECT_EQ(t.pauseState(), PauseSystem::State::CountingDown);
}
void openErase(BackKeyTest& t) {
    t.startGame();
    t.key("a");
    ASSERT_TRUE(EraseDialog::_instance->isOpen());
}
void kept(BackKeyTest& t) {
    EXPECT_FALSE(EraseDialog::_instance->isOpen());
    EXPECT_TRUE(t.engine.settings().hasKey(progress::kValueMaxLevel));
}
// Half a second lets the game-over card leave. Exactly one object tagged Player shows that the
// retry replaced the fallen character and did not add another beside it.
void retried(BackKeyTest& t) {
    t.run(0.5f);
    EXPECT_FALSE(t.shown(t.screens().GameOverShownPanel));
    EXPECT_EQ(t.countTagged("Player"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cards, CardDefault,
                         ::testing::Values(DefaultCase{"HelpByEnter", false, openHelp, helpClosed},
                                           DefaultCase{"HelpByPad", true, openHelp, helpClosed},
                                           DefaultCase{"GameOverByEnter", false, toGameOver, retried},
                                           DefaultCase{"GameOverByPad", true, toGameOver, retried},
                                           DefaultCase{"PauseByEnter", false, openPause, resumed},
                                           DefaultCase{"PauseByPad", true, openPause, resumed},
                                           DefaultCase{"EraseByEnter", false, openErase, kept},
                                           DefaultCase{"EraseByPad", true, openErase, kept}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// The erase question opened in the frame the help panel comes due: Keep gives the run back as the help panel
// left it, held at 0 until the help is read (it had given the old scale back, and the run went on under the
// help panel).
TEST_F(BackKeyTest, KeepAfterTheHelpCameUpUnderTheQuestionLeavesTimeHeld) {
    // Works in two passes. The first measures how many frames pass until the help stops the time;
    // the second repeats the same start and puts the question into exactly that frame.
    startGame();
    pressLevel(1);
    // Ends as the number of frames run until the scale is 0. If time stops in the 20th frame, due
    // is 20 and the second pass runs 19 frames before the key. The limit of 120 keeps the loop
    // from hanging if the help never comes.
    int due = 0;
    for (; due < 120 && engine.time().timeScale() > 0; ++due) frames(1);
    ASSERT_TRUE(up("LevelCanvas/HelpPanel"));
    // Again, with the question opened in the frame before the help shows.
    startGame();
    pressLevel(1);
    frames(due - 1);
    ASSERT_FALSE(up("LevelCanvas/HelpPanel"));
    // key() runs the due frame itself, so the question opens in the same frame in which the help
    // falls due.
    key("a");
    ASSERT_TRUE(EraseDialog::_instance->isOpen());
    key("return");
    ASSERT_FALSE(EraseDialog::_instance->isOpen());
    // Gives a wrongly restored time scale half a second to show itself before the final checks.
    run(0.5f);
    EXPECT_TRUE(up("LevelCanvas/HelpPanel"));
    EXPECT_EQ(engine.time().timeScale(), 0.0f) << "the help panel holds the run until it is read";
}

}  // namespace
}  // namespace engine::test
