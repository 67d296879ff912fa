#include <gtest/gtest.h>

#include "backends/desktop/house_ads.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_loader.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/follow_camera.hpp"
#include "game/rules/progress.hpp"
#include "services/ads.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

class GameOverTest : public GameTest {
  protected:
    void SetUp() override { enterQuietLevel(); }
    UIManager& screens() { return *UIManager::_instance.get(); }
    bool panelShown() { return screens().GameOverShownPanel->activeInHierarchy(); }
    int adsShown() {
        int n = 0;
        for (const LogLine& line : log().lines()) n += line.text == "Show" ? 1 : 0;
        return n;
    }
};

TEST_F(GameOverTest, PanelAfterADeathAndPlayAgainNoEarlierThanOneSecond) {
    screens().GameOverShow();
    EXPECT_FALSE(FollowCamera::_instance->isFollow);
    frames(23);  // 0.383 s
    EXPECT_FALSE(panelShown());
    frames(2);
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(screens().resetBt->interactable);
    frames(33);  // 0.967 s
    EXPECT_FALSE(screens().resetBt->interactable);
    EXPECT_FALSE(screens().resetBt->press());
    frames(3);
    EXPECT_TRUE(screens().resetBt->interactable);
}

TEST_F(GameOverTest, BackRightAfterADeathKeepsItsCardOffTheNextLevel) {
    screens().GameOverShow();
    frames(10);
    LevelManager::_instance->LoadMapLevel();
    pressLevel(7);
    run(1.5f);
    EXPECT_NE(PlayerController::_instance.get(), nullptr);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(screens().resetBt->interactable);
}

// The card grows from its centre as it comes up and shrinks to it as a retry closes it (it scaled about its
// top-left corner and slid into the upper left).
TEST_F(GameOverTest, TheCardGrowsFromAndShrinksToItsCentre) {
    SceneObject& card = *screens().GameOverShownPanel->child("Card");
    auto centre = [&] {
        const Rect r = RectTransform::rectOf(card);
        return Vec2{r.x + r.w / 2, r.y + r.h / 2};
    };
    screens().GameOverShow();
    run(0.4f);
    ASSERT_TRUE(panelShown());
    std::vector<float> widths;
    for (int i = 0; i < 15; ++i) {
        frames(1);
        widths.push_back(RectTransform::rectOf(card).w);
        EXPECT_NEAR(centre().x, 540, 1) << "growing, frame " << i;
        EXPECT_NEAR(centre().y, 920, 1) << "growing, frame " << i;
    }
    EXPECT_LT(widths.front(), 860 * 0.95f) << "the card grew";
    run(1.0f);
    ASSERT_TRUE(screens().resetBt->press());
    frames(4);
    for (int i = 0; i < 15; ++i) {
        frames(1);
        if (!panelShown()) break;
        widths.push_back(RectTransform::rectOf(card).w);
        EXPECT_NEAR(centre().x, 540, 1) << "shrinking, frame " << i;
        EXPECT_NEAR(centre().y, 920, 1) << "shrinking, frame " << i;
    }
    EXPECT_LT(widths.back(), 860 * 0.5f) << "the card shrank";
}

TEST_F(GameOverTest, EveryThirdGameOverShowsAFullScreenAd) {
    // The game asks at every third game over; the house ads' own pacing (ten minutes first, five between)
    // is theirs to test, and is left out here.
    auto& house = static_cast<HouseAds&>(ads(engine));
    HouseAds::Timing unpaced = house.timing();
    unpaced.firstInterstitialSeconds = unpaced.interstitialGapSeconds = 0;
    house.setTiming(unpaced);
    run(1.5f);  // the full-screen ad is requested at start and loaded shortly after
    std::vector<int> shownAfter;
    for (int death = 1; death <= 4; ++death) {
        screens().GameOverShow();
        run(2.0f);
        shownAfter.push_back(adsShown());
    }
    EXPECT_EQ(shownAfter, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(screens().CountBigBannerShow, 1);

    LevelManager::_instance->LoadMapLevel();
    EXPECT_EQ(screens().CountBigBannerShow, 0);
}

// As a player meets it: a game over every minute for fifteen minutes asks for an ad five times, and the
// house ads show none in the first ten minutes and one at most every five minutes after that.
TEST_F(GameOverTest, FullScreenAdsComeRarelyWhateverTheGameAsks) {
    std::vector<double> shownAt;
    for (int minute = 1; minute <= 15; ++minute) {
        screens().GameOverShow();
        if (PlayerController* player = PlayerController::_instance.get())
            engine.scene().destroy(&player->object());
        run(2.0f);
        if (engine.scene().find(HouseAds::kInterstitialName)) {
            shownAt.push_back(engine.time().unscaledTime());
            ASSERT_TRUE(
                object(std::string(HouseAds::kInterstitialName) + "/Close").getComponent<Button>()->press());
        }
        ASSERT_TRUE(screens().resetBt->press());
        run(58.0f);
    }
    ASSERT_FALSE(shownAt.empty()) << "the game asked five times in fifteen minutes";
    EXPECT_GE(shownAt.front(), 600.0);
    for (size_t i = 1; i < shownAt.size(); ++i) EXPECT_GE(shownAt[i] - shownAt[i - 1], 300.0);
    EXPECT_LE(shownAt.size(), 2u);
}

TEST_F(GameOverTest, RetryRebuildsTheLevelInPlaceAndHidesThePanel) {
    GameManager::_instance->levelToLoadAgain = "Level7";
    screens().GameOverShow();
    run(1.2f);
    ASSERT_TRUE(screens().resetBt->press());
    frames(2);
    EXPECT_EQ(countTagged("Level"), 1);  // the retry has not run yet
    run(0.1f);
    ASSERT_EQ(countTagged("Level"), 1);
    EXPECT_EQ(engine.scene().findWithTag("Level")->name(), "Level7");
    EXPECT_TRUE(FollowCamera::_instance->isFollow);
    EXPECT_TRUE(FollowCamera::_instance->isDead);
    EXPECT_FALSE(screens().resetBt->interactable);
    run(screens().timerDeactiveGameOver + 0.1f);
    EXPECT_FALSE(panelShown());
}

TEST_F(GameOverTest, LevelLabelNamesTheLevelOutOf144) {
    screens().UpdateText(12);
    EXPECT_EQ(screens().levelText->text(), "<size=22>Level</size>\n12/144");
}

}  // namespace
}  // namespace engine::test
