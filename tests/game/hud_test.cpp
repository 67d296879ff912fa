// The in-level display in the real game scene: the HUD clear of the bottom banner, taps that land on a
// widget never steering, what the score and diamond labels read, and the game-over card closing.

#include <string>

#include <gtest/gtest.h>

#include "backends/desktop/house_ads.hpp"
#include "engine/physics.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/rotation_camera.hpp"
#include "game/parts/score_manager.hpp"
#include "game/rules/progress.hpp"
#include "services/ads.hpp"
#include "support/side_panels_support.hpp"

namespace engine::test {
namespace {

class HudTest : public GameOverPanelTest {
  protected:
    HouseAds& house() { return static_cast<HouseAds&>(ads(engine)); }
    /// Enters the quiet level and waits until the bottom banner is up.
    void enterWithBanner() {
        enterLevel(0);
        run(house().timing().loadSeconds + 0.1f);
        ASSERT_NE(engine.scene().find(HouseAds::kBannerName), nullptr) << "no banner shown";
    }
    Vec2 middleOf(SceneObject& widget) {
        const Rect r = RectTransform::rectOf(widget);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    /// Runs one frame with a pointer tap at `at` (canvas pixels).
    void tapAt(Vec2 at) {
        engine.input().pressPointer(at);
        frames(1);
        engine.input().releasePointer(at);
        frames(1);
    }
    std::string scoreLabel() { return ScoreManager::_instance->_scoreText->text(); }
    std::string diamondLabel() { return ScoreManager::_instance->diamondText->text(); }
};

TEST_F(HudTest, TheBackButtonIsClearOfTheBannerAndTakesATap) {
    enterWithBanner();
    SceneObject& back = object("LevelCanvas/Back");
    EXPECT_TRUE(tappable(back)) << "something covers the in-level Back button";
    SceneObject* strip = engine.scene().findPath(std::string(HouseAds::kBannerName) + "/Strip");
    ASSERT_NE(strip, nullptr);
    const Rect banner = RectTransform::rectOf(*strip);
    const Rect button = RectTransform::rectOf(back);
    EXPECT_LE(button.y + button.h, banner.y) << "the Back button reaches under the banner";
}

TEST_F(HudTest, ATapOnAWidgetNeverSteers) {
    enterWithBanner();
    PlayerController* player = PlayerController::_instance.get();
    ASSERT_NE(player, nullptr);
    // Ground right ahead of the character: a steering tap there costs the next turn's points.
    SceneObject& ground = engine.scene().create("GroundAhead");
    ground.setLayer("Ground");
    ground.transform().setPosition(player->transform().position() + Vec3{0, 0.8f, 0});
    ground.addComponent<BoxCollider>().setTrigger(true);
    frames(2);

    SceneObject* close = engine.scene().findPath(std::string(HouseAds::kBannerName) + "/Strip/Close");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(player->ClickAddScore, 0);
    tapAt(middleOf(*close));
    EXPECT_NE(player->ClickAddScore, 0) << "the banner's close steered the character";

    tapAt({540, 900});  // open ground on the screen: a steering tap
    EXPECT_EQ(player->ClickAddScore, 0);
}

TEST_F(HudTest, ATapOnAWidgetNeverZoomsTheView) {
    enterWithBanner();
    RotationCamera& rotation = *RotationCamera::_instance.get();
    rotation.state = 3;  // the mode where a tap zooms the view in or out
    rotation.isZoomin = rotation.isZoomOut = false;
    SceneObject* close = engine.scene().findPath(std::string(HouseAds::kBannerName) + "/Strip/Close");
    ASSERT_NE(close, nullptr);
    tapAt(middleOf(*close));
    EXPECT_FALSE(rotation.isZoomin || rotation.isZoomOut) << "the banner's close zoomed the view";
    tapAt({540, 900});
    EXPECT_TRUE(rotation.isZoomin || rotation.isZoomOut);
}

TEST_F(HudTest, PlayAgainClosesTheGameOverCardOnceWithoutABounce) {
    enterLevel(0);
    fall();
    SceneObject& cardObject = object("LevelCanvas/GameOverPanel/Card");
    ASSERT_TRUE(shown(screens().GameOverShownPanel));
    ASSERT_TRUE(tap(card(kPlayAgain)));
    float previous = cardObject.transform().localScale().x;
    int frame = 0;
    for (; frame < 120 && shown(screens().GameOverShownPanel); ++frame) {
        frames(1);
        const float scale = cardObject.transform().localScale().x;
        EXPECT_LE(scale, previous + 1e-4f) << "the card grew again at frame " << frame;
        previous = scale;
    }
    EXPECT_FALSE(shown(screens().GameOverShownPanel)) << "the panel stayed up";
    EXPECT_LT(previous, 0.05f) << "the panel went while the card was still open";
}

struct Entry {
    const char* what;
    int level;
    int bestOfThePreviousLevel;  // what the old label showed over 0
};

class DiamondLabelTest : public HudTest, public ::testing::WithParamInterface<Entry> {};

TEST_P(DiamondLabelTest, CountsThisLevelFromTheFirstFrameAndTheScoreIsCaptioned) {
    const Entry& entry = GetParam();
    SettingsStore& settings = engine.settings();
    settings.setInt(progress::kHelpPanel, 1);
    settings.setInt(progress::kValueMaxLevel, entry.level);
    settings.setInt(progress::itemsCountLevel(entry.level - 1), entry.bestOfThePreviousLevel);
    startGame();
    EXPECT_EQ(scoreLabel(), "<size=22>Score</size>\n0");
    pressLevel(entry.level);
    // Until the level is there the label is blank; from the frame it appears it counts this level.
    std::string counted;
    for (int frame = 0; frame < 10; ++frame) {
        if (SceneObject* level = engine.scene().findWithTag("Level"); level && counted.empty())
            counted =
                "<size=20>Diamond</size>\n0/" + std::to_string(level->child("Diamond")->children().size());
        EXPECT_EQ(diamondLabel(), counted) << "frame " << frame;
        frames(1);
    }
    EXPECT_NE(counted, "") << "the level never appeared";
    EXPECT_NE(counted, "<size=20>Diamond</size>\n0/0");
    EXPECT_EQ(diamondLabel(), counted);
    EXPECT_EQ(scoreLabel(), "<size=22>Score</size>\n0");
}

INSTANTIATE_TEST_SUITE_P(Entries, DiamondLabelTest,
                         ::testing::Values(Entry{"FirstLevel", 1, 0},
                                           Entry{"AfterABestOnTheLevelBefore", 7, 17}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace engine::test
