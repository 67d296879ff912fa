// The "Assist" switch in the real game scene: it slows the whole game to three quarters, is saved and read
// back like the sound switch, shows a badge in the level, survives the help card's stop, and leaves the
// rules of a tap alone: level 1 plays the same run, a third longer, and its green cue still tells the truth.
#include <gtest/gtest.h>

#include <sstream>

#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "autoplay/green_truth.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/menu_scripts.hpp"
#include "game/flow/player_controller.hpp"
#include "game/parts/assist.hpp"
#include "game/rules/progress.hpp"
#include "levels/level_layout.hpp"
#include "support/engines.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

class AssistTest : public GameTest {
  protected:
    std::string caption() {
        return object("MapCanvas/OpitionsMenu/Assist/Text").getComponent<Text>()->text();
    }
    bool badgeShown() { return object("LevelCanvas/AssistBadge").activeSelf(); }
};

TEST_F(AssistTest, TheOptionsSwitchSlowsTheGameIsSavedAndShowsABadge) {
    engine.settings().setInt(progress::kHelpPanel, 1);
    startGame();
    EXPECT_EQ(engine.time().timeScale(), 1);
    EXPECT_EQ(caption(), "Assist: off");
    MenuScripts& menu = *MenuScripts::_instance.get();
    menu.BackToMenu();
    run(0.6f);
    menu.NextToOptions();
    run(0.6f);
    Button* button = object("MapCanvas/OpitionsMenu/Assist").getComponent<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->press());
    EXPECT_TRUE(progress::assistOn(engine.settings()));
    EXPECT_EQ(engine.settings().getInt(progress::kAssist), 1);
    EXPECT_EQ(engine.time().timeScale(), progress::kAssistTimeScale);
    EXPECT_EQ(caption(), "Assist: on (75%)");
    EXPECT_TRUE(badgeShown());

    // A new scene runs at the assisted speed from its first frame on.
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    EXPECT_EQ(engine.time().timeScale(), progress::kAssistTimeScale);
    frames(1);
    EXPECT_EQ(engine.time().timeScale(), progress::kAssistTimeScale);
    EXPECT_EQ(caption(), "Assist: on (75%)");
    EXPECT_TRUE(badgeShown());

    Assist::_instance->ToggleAssist();
    EXPECT_EQ(engine.settings().getInt(progress::kAssist), 0);
    EXPECT_EQ(engine.time().timeScale(), 1);
    EXPECT_FALSE(badgeShown());
}

// The help card holds the game still on the first entry; closing it lets the game go on at the assisted
// speed, not at full speed.
TEST_F(AssistTest, ClosingTheHelpCardGoesOnAtTheAssistedSpeed) {
    engine.settings().setInt(progress::kAssist, 1);
    startGame();
    pressLevel(1);
    run(0.6f);
    ASSERT_TRUE(LevelManager::_instance->HelpPanel->activeSelf());
    EXPECT_EQ(engine.time().timeScale(), 0);
    LevelManager::_instance->DeactiveHelpPanel();
    EXPECT_EQ(engine.time().timeScale(), progress::kAssistTimeScale);
    // Back on the map, the game stays slowed.
    LevelManager::_instance->LoadMapLevel();
    frames(2);
    EXPECT_EQ(engine.time().timeScale(), progress::kAssistTimeScale);
}

/// Engines for the level checks with the assist stored on or off.
EngineMaker assistedEngines(bool assisted) {
    return [assisted] {
        auto engine = gameEngines()();
        engine->settings().setInt(progress::kAssist, assisted ? 1 : 0);
        return engine;
    };
}

TEST(AssistPlay, TheSameRunTakesAThirdLongerAndTheGreenCueStillTellsTheTruth) {
    long frames[2] = {0, 0};
    int shortest[2] = {0, 0};
    for (const bool assisted : {false, true}) {
        {
            // One engine at a time: the game's components publish themselves in static slots.
            auto engine = assistedEngines(assisted)();
            std::ostringstream out;
            EXPECT_TRUE(checkCampaign(*engine, 1, 1, out)) << out.str();
            std::istringstream line(out.str().substr(out.str().find(" s, ") + 4));
            line >> frames[assisted];
        }
        const GreenTruth truth = checkGreenTruth(assistedEngines(assisted), 1, levelgen::fairWindowFrames(1));
        EXPECT_TRUE(truth.truthful) << truth.summary();
        shortest[assisted] = truth.shortestWindow;
    }
    const double longer = static_cast<double>(frames[1]) / static_cast<double>(frames[0]);
    EXPECT_NEAR(longer, 1 / progress::kAssistTimeScale, 0.03)
        << frames[0] << " and " << frames[1] << " frames";
    EXPECT_GE(shortest[1], shortest[0] * 4 / 3 - 1);
}

}  // namespace
}  // namespace engine::test
