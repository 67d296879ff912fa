// The in-level display in the real game scene: the HUD clear of the bottom banner, taps that land on a
// widget never steering, and what the score and diamond labels read.

#include <string>

#include <gtest/gtest.h>

#include "levels/score_manager.hpp"
#include "platform/ads.hpp"
#include "platform/physics.hpp"
#include "platform/ui/text.hpp"
#include "player/player_controller.hpp"
#include "screens/side_panels_support.hpp"

namespace ad::test {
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

}  // namespace
}  // namespace ad::test
