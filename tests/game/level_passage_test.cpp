// Leaving a level, entering one and retrying, in the real game scene: what must not outlive the level (its
// characters, its death markers, its pause), what an entry books, and how the campaign ends.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "autoplay/autoplay.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_manager.hpp"
#include "game/parts/follow_camera.hpp"
#include "game/parts/scroll_snap_rect.hpp"
#include "game/rules/progress.hpp"
#include "support/side_panels_support.hpp"

namespace engine::test {
namespace {

class PassageTest : public GameOverPanelTest {
  protected:
    using GameOverPanelTest::GameOverPanelTest;

  public:
    // The ways out of a level below are tables of lambdas; they act through these.
    using GameOverPanelTest::card;
    using GameOverPanelTest::fall;
    using GameOverPanelTest::kHome;
    using GameOverPanelTest::kPlayAgain;
    using GameOverPanelTest::kSnail;
    using GameOverPanelTest::screens;
    using GameOverPanelTest::tap;
    using GameTest::engine;
    using GameTest::frames;
    using GameTest::pressLevel;

    LevelManager& levels() { return *LevelManager::_instance.get(); }
    SettingsStore& store() { return engine.settings(); }
    int runners() { return countTagged("Player"); }
    bool mapShown() { return levels().Canvas2->object().activeInHierarchy(); }
    void press(const std::string& path) { ASSERT_TRUE(object(path).getComponent<Button>()->press()) << path; }
    std::string text(const std::string& path) { return object(path).getComponent<Text>()->text(); }
    /// Death markers anywhere in the scene.
    int markers() {
        int found = 0;
        std::function<void(SceneObject&)> walk = [&](SceneObject& at) {
            found += at.name() == "XDead(Clone)" ? 1 : 0;
            for (SceneObject* child : at.children()) walk(*child);
        };
        for (SceneObject* root : engine.scene().roots()) walk(*root);
        return found;
    }
    /// Shipped level 1 with nobody tapping: the character runs into the first hazard.
    void dieOnLevelOne() {
        store().setInt(progress::kHelpPanel, 1);
        startGame();
        pressLevel(1);
        for (int frame = 0; frame < 900 && markers() == 0; ++frame) frames(1);
        ASSERT_EQ(markers(), 1);
        run(1.2f);  // the card is up and play again answers
    }
    /// Lets the autoplay player run the level until `done` holds (at most two minutes of game time).
    void playUntil(const std::function<bool()>& done) {
        autoplay(engine).setEnabled(true);
        for (int frame = 0; frame < 120 * 60 && !done(); ++frame) frames(1);
        autoplay(engine).setEnabled(false);
        ASSERT_TRUE(done());
    }
};

struct Leave {
    const char* what;
    std::function<void(PassageTest&)> leave;
};

class LeaveTest : public PassageTest, public ::testing::WithParamInterface<Leave> {};

// Whatever way the player leaves, nothing of the level keeps running behind the map, and the next entry
// has exactly one character, the one the camera follows.
TEST_P(LeaveTest, NothingOfTheLevelRunsOnBehindTheMap) {
    enterLevel(1);
    ASSERT_EQ(runners(), 1);
    GetParam().leave(*this);
    run(0.5f);
    EXPECT_TRUE(mapShown());
    EXPECT_EQ(runners(), 0);
    EXPECT_EQ(countTagged("Level"), 0);

    pressLevel(7);
    run(0.3f);
    ASSERT_EQ(runners(), 1);
    EXPECT_EQ(FollowCamera::_instance->target.get(), engine.scene().findWithTag("Player"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveTest,
    ::testing::Values(Leave{"back_during_the_run", [](PassageTest& t) { t.press("LevelCanvas/Back"); }},
                      Leave{"back_before_the_level_is_in",
                            [](PassageTest& t) {
                                t.press("LevelCanvas/Back");
                                t.pressLevel(7);
                                t.frames(2);  // the map, the level and the character are still to come
                                t.press("LevelCanvas/Back");
                            }},
                      Leave{"home_during_a_snail_run",
                            [](PassageTest& t) {
                                t.fall();
                                ASSERT_TRUE(t.tap(t.card(PassageTest::kSnail)));
                                t.frames(2);
                                ASSERT_EQ(t.runners(), 1) << "the snail runs";
                                t.press("LevelCanvas/Back");
                            }},
                      Leave{"back_right_after_play_again",
                            [](PassageTest& t) {
                                t.fall();
                                ASSERT_TRUE(t.tap(t.card(PassageTest::kPlayAgain)));
                                // The card takes no more presses; the in-level back button still leaves.
                                ASSERT_FALSE(t.card(PassageTest::kHome).getComponent<Button>()->press());
                                t.press("LevelCanvas/Back");
                            }},
                      Leave{"the_end_card",
                            [](PassageTest& t) {
                                t.levels().LevelComplete->setActive(true);
                                t.press("LevelCanvas/LevelComplete/Card/Close");
                            }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(PassageTest, TwoQuickTapsOnPlayAgainRetryOnce) {
    enterLevel(0);
    GameManager::_instance->levelToLoadAgain = "Level7";
    fall();
    EXPECT_TRUE(tap(card(kPlayAgain)));
    EXPECT_FALSE(tap(card(kPlayAgain))) << "the first press disables the button";
    screens().PlayerAgain();  // a press that reaches the handler anyway
    run(0.3f);
    EXPECT_EQ(runners(), 1);
    EXPECT_EQ(countTagged("Level"), 1);
}

struct MarkerCase {
    const char* what;
    std::function<void(PassageTest&)> act;
};

class MarkerTest : public PassageTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTest, DeathMarkersGoWithTheLevel) {
    dieOnLevelOne();
    GetParam().act(*this);
    run(0.3f);
    EXPECT_EQ(markers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MarkerTest,
    ::testing::Values(MarkerCase{"retry", [](PassageTest& t) { ASSERT_TRUE(t.screens().resetBt->press()); }},
                      MarkerCase{"home",
                                 [](PassageTest& t) {
                                     ASSERT_TRUE(t.card(PassageTest::kHome).getComponent<Button>()->press());
                                 }},
                      MarkerCase{"back", [](PassageTest& t) { t.press("LevelCanvas/Back"); }}),
    [](const auto& info) { return std::string(info.param.what); });

struct PauseCase {
    const char* what;
    std::function<void(PassageTest&)> leave;
};

class PauseTest : public PassageTest, public ::testing::WithParamInterface<PauseCase> {};

// The first entry's help panel holds game time at 0; a scene loaded from there starts with time running.
TEST_P(PauseTest, EverySceneLoadStartsWithTimeRunning) {
    startGame();
    pressLevel(1);
    run(0.4f);
    ASSERT_EQ(engine.time().timeScale(), 0.0f) << "the help panel is up";
    GetParam().leave(*this);
    frames(1);
    EXPECT_EQ(engine.time().timeScale(), 1.0f) << engine.activeSceneName();
    const double before = engine.time().time();
    run(0.5f);
    EXPECT_GT(engine.time().time(), before + 0.4);
}

INSTANTIATE_TEST_SUITE_P(Ways, PauseTest,
                         ::testing::Values(PauseCase{"back_closes_the_help",
                                                     [](PassageTest& t) {
                                                         t.engine.input().pressKey("escape");
                                                         t.frames(1);
                                                         ASSERT_EQ(t.engine.activeSceneName(), "LevelGame");
                                                         ASSERT_FALSE(t.levels().HelpPanel->activeSelf());
                                                     }},
                                           PauseCase{"back_to_the_menu",
                                                     [](PassageTest& t) {
                                                         t.press("LevelCanvas/Back");
                                                         t.frames(1);
                                                         t.engine.input().pressKey("escape");
                                                         t.frames(1);
                                                         ASSERT_EQ(t.engine.activeSceneName(), "Menu");
                                                         t.press("MenuCanvas/Play");
                                                     }},
                                           PauseCase{"erase_from_key_a",
                                                     [](PassageTest& t) {
                                                         t.engine.input().pressKey("a");
                                                         t.frames(1);
                                                         t.press("EraseCanvas/ErasePanel/Card/Erase");
                                                     }}),
                         [](const auto& info) { return std::string(info.param.what); });

// "Play level: N" books the run to level N: its finish records level N and the run goes on to N + 1.
TEST_F(PassageTest, HighestLevelEntryBooksTheFinishToThatLevel) {
    store().setInt(progress::kValueMaxLevel, 5);
    store().setInt(progress::kValuePlayLevel, 3);  // level 3 was just finished
    store().setInt(progress::kHelpPanel, 1);
    startGame();
    press("MapCanvas/MenuLevel/PlayMax");
    playUntil([&] { return store().hasKey(progress::itemsLevel(5)); });
    EXPECT_TRUE(store().hasKey(progress::itemsCountLevel(5)));
    EXPECT_FALSE(store().hasKey(progress::itemsLevel(4)));
    EXPECT_EQ(store().getInt(progress::kValuePlayLevel), 5);
    playUntil([&] { return store().getInt(progress::kValueMaxLevel) == 6; });
}

/// The shipped campaign only, whose level 145 is the end of the game.
class CampaignEndTest : public PassageTest {
  protected:
    CampaignEndTest() : PassageTest(Engine::Options{}) {}
    bool loaded(const std::string& name) {
        for (SceneObject* level : engine.scene().findAllWithTag("Level"))
            if (level->name() == name) return true;
        return false;
    }
};

// The campaign ends at 144: no label names a level after it, the end card's way back refreshes the map like
// any other return, and the play-highest button plays level 144 again.
TEST_F(CampaignEndTest, TheCampaignEndsAt144AndTheEndCardReturnsToAFreshMap) {
    store().setInt(progress::kValueMaxLevel, 144);
    store().setInt(progress::kHelpPanel, 1);
    startGame();
    pressLevel(144);
    playUntil([&] { return levels().LevelComplete->activeSelf(); });
    EXPECT_EQ(screens().levelText->text(), "<size=22>Level</size>\n144/144");
    EXPECT_EQ(store().getInt(progress::kValueMaxLevel), 144);

    press("LevelCanvas/LevelComplete/Card/Close");
    frames(2);
    EXPECT_TRUE(mapShown());
    EXPECT_EQ(runners(), 0);
    EXPECT_EQ(levels().diamondText->text(), std::to_string(store().getInt(progress::kDiamondTotal)));
    EXPECT_NE(levels().diamondText->text(), "0");
    EXPECT_EQ(levelButton(144).find("ButtonLevel/Key")->activeSelf(),
              store().getString(progress::itemsLevel(144)) == "True");
    EXPECT_TRUE(ScrollSnapRect::_instance->CheckScroll);
    EXPECT_TRUE(object("MapCanvas/MenuLevel/PrevPage").activeSelf());
    EXPECT_FALSE(object("MapCanvas/MenuLevel/NextPage").activeSelf());
    EXPECT_EQ(text("MapCanvas/MenuLevel/PlayMax/Text"), "Play level: 144");
    EXPECT_EQ(text("MapCanvas/Best"), "144");

    press("MapCanvas/MenuLevel/PlayMax");
    run(1.0f);
    EXPECT_TRUE(loaded("Level144"));
    EXPECT_EQ(runners(), 1);
    EXPECT_EQ(store().getInt(progress::kValuePlayLevel), 143);
    EXPECT_EQ(store().getInt(progress::kValueMaxLevel), 144);
    EXPECT_EQ(screens().levelText->text(), "<size=22>Level</size>\n144/144");
}

TEST_F(CampaignEndTest, ASavePastTheLastLevelStillNamesAndPlays144) {
    store().setInt(progress::kValueMaxLevel, 145);
    store().setInt(progress::kHelpPanel, 1);
    startGame();
    EXPECT_EQ(text("MapCanvas/MenuLevel/PlayMax/Text"), "Play level: 144");
    EXPECT_EQ(text("MapCanvas/Best"), "144");
    press("MapCanvas/MenuLevel/PlayMax");
    run(0.3f);
    EXPECT_TRUE(loaded("Level144"));
    EXPECT_EQ(runners(), 1);
}

// A zoomed-out game over left through Back must not leave the next game over zoomed: its first map press
// zooms out.
TEST_F(PassageTest, EachGameOverStartsWithTheMapZoomOff) {
    enterLevel(0);
    fall();
    ASSERT_TRUE(tap(card(kZoomMap)));
    ASSERT_TRUE(screens().isSHOW);
    press("LevelCanvas/Back");
    frames(2);
    pressLevel(7);
    run(0.3f);
    fall();
    EXPECT_FALSE(screens().isSHOW);
    EXPECT_FALSE(panelAnimator().getBool("ZoomMapBool"));
    ASSERT_TRUE(tap(card(kZoomMap)));
    EXPECT_TRUE(screens().isSHOW);
    EXPECT_FALSE(shown(card(kPlayAgain))) << "zoomed out: the card's buttons go";
}

}  // namespace
}  // namespace engine::test
