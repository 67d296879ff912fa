// The view a run starts on: every level entry and every retry settles on the entry view (4.32), whatever the
// game-over card did to the camera, and taps on the card's buttons (real pointer presses, which the camera
// sees too) neither stop nor start a zoom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.hpp"
#include "engine/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/rules/names.hpp"
#include "support/side_panels_support.hpp"

namespace engine::test {
namespace {

constexpr float kEntryView = 4.32f;
// The middle of the zoom-back button under the card (shown while the map is zoomed out).
constexpr Vec2 kZoomBackSpot{540, 1700};

class EntryViewTest : public GameOverPanelTest {
  protected:
    void SetUp() override { enterLevel(/*snails=*/2); }

    float viewSize() { return mainCamera(engine)->size(); }
    /// The game-over close-up has reached its size (the card's own zoom).
    void fallAndWaitForTheCloseUp() {
        fall();
        run(1.0f);
        ASSERT_NEAR(viewSize(), ChangeColorCamera::_instance->Zoom2, 0.01f);
    }
    /// A pointer press on the middle of `widget` as the player's finger makes it, released a frame later.
    void touch(SceneObject& widget) {
        Vec2 middle{-1, -1};
        for (const UiElement& element : ui(engine).elements())
            if (element.object == &widget)
                middle = {element.rect.x + element.rect.w / 2, element.rect.y + element.rect.h / 2};
        ASSERT_GE(middle.x, 0) << std::string(widget.path()) << " is not on screen";
        touchAt(middle);
    }
    void touchAt(Vec2 at) {
        engine.input().pressPointer(at);
        frames(1);
        engine.input().releasePointer(at);
        frames(1);
    }
    Vec2 middleOf(SceneObject& widget) {
        const Rect r = RectTransform::rectOf(widget);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    int runners() { return countTagged(std::string(names::kPlayerTag)); }
};

TEST_F(EntryViewTest, HomeTappedOnTheCardThenAnotherLevelSettlesOnTheEntryView) {
    fallAndWaitForTheCloseUp();
    touch(card(kHome));
    ASSERT_TRUE(LevelManager::_instance->Canvas2->visible()) << "the tap went home";
    run(0.5f);
    pressLevel(7);
    run(1.5f);
    EXPECT_NEAR(viewSize(), kEntryView, 0.01f);
    // A steering tap later in the run keeps it there (mode 0 only lets the settled entry zoom go).
    engine.input().pressTap();
    run(1.0f);
    EXPECT_NEAR(viewSize(), kEntryView, 0.01f);
}

// Play again tapped twice, the second landing before, in or after the frame the retry fires (0.05 s, the
// third frame), and a card button tapped right behind Play again.
struct SecondTap {
    const char* name;
    int second;  // the card button, as GameOverPanelTest numbers them
    int framesApart;
};

class RetryWithASecondTap : public EntryViewTest, public ::testing::WithParamInterface<SecondTap> {};

TEST_P(RetryWithASecondTap, TheRunStartsOnTheEntryViewWithOneRunner) {
    fallAndWaitForTheCloseUp();
    const Vec2 second = middleOf(card(static_cast<CardButton>(GetParam().second)));
    touch(card(kPlayAgain));
    frames(GetParam().framesApart - 2);  // touch() ran two frames
    touchAt(second);
    // The zoom-back spot: the button below the card that zooms back in while the map is out.
    frames(2);
    touchAt(kZoomBackSpot);
    run(1.5f);
    EXPECT_NEAR(viewSize(), kEntryView, 0.01f);
    EXPECT_EQ(runners(), 1);
    EXPECT_FALSE(shown(screens().GameOverShownPanel));
    EXPECT_FALSE(logged("scaleObj is empty"));
    EXPECT_FALSE(ChangeColorCamera::_instance->isZoomOut);
    EXPECT_FALSE(ChangeColorCamera::_instance->isZoomIn);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, RetryWithASecondTap,
    ::testing::Values(SecondTap{"PlayAgainNextFrame", 0, 2}, SecondTap{"PlayAgainAsItFires", 0, 3},
                      SecondTap{"PlayAgainAfterItFired", 0, 5}, SecondTap{"MapViewNextFrame", 1, 2},
                      SecondTap{"SnailAsItFires", 2, 3}, SecondTap{"CharactersAfter", 3, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryViewTest, ARetryAfterTheMapZoomOutAndBackSettlesOnTheEntryView) {
    fallAndWaitForTheCloseUp();
    touch(card(kZoomMap));
    run(2.5f);
    ASSERT_GT(viewSize(), 15.0f) << "the map zoomed out";
    touchAt(kZoomBackSpot);
    run(1.0f);
    touch(card(kPlayAgain));
    run(1.5f);
    EXPECT_NEAR(viewSize(), kEntryView, 0.01f);
    EXPECT_EQ(runners(), 1);
}

}  // namespace
}  // namespace engine::test
