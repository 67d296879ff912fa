// The markers of the map zoom in the real game scene: the death marker and the snail marker grow while
// the map is zoomed out over a game over, and shrink (the snail marker goes) when it zooms back in.

#include <gtest/gtest.h>

#include "engine/sprite_renderer.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/game_manager.hpp"
#include "support/side_panels_support.hpp"

namespace engine::test {
namespace {

class MapZoomMarkersTest : public GameOverPanelTest {
  protected:
    /// A fall the way the death contact books it: the death marker goes where the character is.
    void fallWithAMarker() {
        PlayerController* player = PlayerController::_instance.get();
        ASSERT_NE(player, nullptr);
        player->posSaveLevel = player->transform().position();
        GameManager::_instance->isDead = true;
        frames(1);
        fall();
    }
    ChangeColorCamera& colors() { return *ChangeColorCamera::_instance.get(); }
    bool drawn(SceneObject& marker) {
        const SpriteRenderer* sprite = marker.getComponent<SpriteRenderer>();
        return marker.activeInHierarchy() && sprite && sprite->enabled();
    }
};

TEST_F(MapZoomMarkersTest, TheDeathAndSnailMarkersGrowWhileTheMapIsZoomedOut) {
    enterLevel(0);
    fallWithAMarker();
    SceneObject* death = colors().scaleObj.get();
    SceneObject* snail = colors().scaleSnail.get();
    ASSERT_NE(death, nullptr) << "the death marker is not handed to the zoom";
    ASSERT_NE(snail, nullptr) << "no snail marker";
    EXPECT_FALSE(drawn(*snail)) << "the snail marker shows before the zoom";

    ASSERT_TRUE(tap(card(kZoomMap)));
    run(1.0f);
    EXPECT_FALSE(logged("scaleObj is empty"));
    EXPECT_NEAR(death->transform().localScale().x, 4, 0.01f);
    EXPECT_NEAR(snail->transform().localScale().x, 4, 0.01f);
    EXPECT_TRUE(drawn(*snail));
    EXPECT_NEAR(snail->transform().position().x, screens().pos.x, 1e-4f);
    EXPECT_NEAR(snail->transform().position().y, screens().pos.y, 1e-4f) << "not where a snail run starts";

    ASSERT_TRUE(tap(*screens().GameOverShownPanel->child("ZoomBack")));
    run(0.5f);
    EXPECT_NEAR(death->transform().localScale().x, 1, 0.01f);
    EXPECT_FALSE(drawn(*snail));
    EXPECT_FALSE(logged("scaleObj is empty"));
}

// Once Play again has started the next run, the level and its death marker go and the card is on its way
// out: its zoom buttons, still live for a moment, must not zoom a marker that is no more. Two ways there the
// monkey found: the map button pressed before the retry runs and the lens after it; or Snail with none owned
// (the shop), the retry, the shop's Back (which makes the map button live again) and the map button.
class MapZoomAfterRetryTest : public MapZoomMarkersTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MapZoomAfterRetryTest, TheMapZoomDoesNothingOnceTheNextRunHasStarted) {
    const bool throughTheShop = GetParam();
    enterLevel(0);
    fallWithAMarker();
    ASSERT_NE(colors().scaleObj.get(), nullptr);
    auto press = [](SceneObject& widget) {
        Button* button = widget.getComponent<Button>();
        return button && button->press();
    };
    ASSERT_TRUE(tap(card(kPlayAgain)));
    // Once the retry is booked the card takes no more presses; whatever gets through must not zoom.
    if (throughTheShop) {
        tap(card(kSnail));
        run(0.1f);
        press(shopPart("Back"));
        press(card(kZoomMap));
    } else {
        tap(card(kZoomMap));
        run(0.1f);
        press(*screens().GameOverShownPanel->child("ZoomBack"));
    }
    EXPECT_EQ(colors().scaleObj.get(), nullptr) << "the retry took the level and its marker";
    run(1.0f);
    EXPECT_FALSE(logged("scaleObj is empty"));
    EXPECT_NE(PlayerController::_instance.get(), nullptr) << "the retry did not place a character";
}

INSTANTIATE_TEST_SUITE_P(Card, MapZoomAfterRetryTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "ThroughTheSnailShop" : "MapThenLens");
});

}  // namespace
}  // namespace engine::test
