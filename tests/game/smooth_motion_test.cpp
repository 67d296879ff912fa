// Drawn motion at any display rate, read from what the renderer is handed each frame: while the runner goes
// straight, every frame moves the picture by the same step (no frame repeats the one before), the runner
// stays put on the screen, and the game runs at the same speed whatever the rate.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"
#include "game/flow/player_controller.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

// Screen pixels of the portrait window's height.
constexpr float kScreenHeight = 960;

struct Drawn {
    float mark;    // the screen y of a mark on the ground
    float runner;  // the screen y of the runner
};

class SmoothMotionTest : public GameTest, public testing::WithParamInterface<int> {
  protected:
    /// Where the mark and the runner are drawn in the frame that just ran.
    Drawn drawn() {
        Drawn d{NAN, NAN};
        const Camera* camera = mainCamera(engine);
        if (!camera) return d;
        const SpriteRenderer* runner = PlayerController::_instance->object().getComponent<SpriteRenderer>();
        for (const SpriteDraw& draw : spriteDrawList(engine, *camera, Camera::kPortraitAspect)) {
            if (draw.renderer == mark) d.mark = draw.centre.y * kScreenHeight;
            if (draw.renderer == runner) d.runner = draw.centre.y * kScreenHeight;
        }
        return d;
    }

    SpriteRenderer* mark = nullptr;
};

TEST_P(SmoothMotionTest, EveryFrameMovesEvenlyAtTheSameGameSpeed) {
    const int hz = GetParam();
    enterQuietLevel();
    ASSERT_TRUE(PlayerController::_instance);
    SceneObject& runner = PlayerController::_instance->object();
    ASSERT_NE(runner.getComponent<SpriteRenderer>(), nullptr);
    const float frame = 1.0f / static_cast<float>(hz);
    // Two seconds for the camera to take the runner's pace (it eases in over about a quarter of a second).
    for (int i = 0; i < 2 * hz; ++i) engine.frame(frame);
    // A mark on the ground just ahead of the runner, who then runs past it.
    SceneObject& ground = engine.scene().create("Mark");
    ground.transform().setPosition(runner.transform().position() + Vec3{0.6f, 1, 0});
    mark = &ground.addComponent<SpriteRenderer>();
    mark->setSprite("Snail");
    ASSERT_NE(mark->sprite(), nullptr);
    const float startY = runner.transform().position().y;
    const double startTime = engine.time().time();

    std::vector<float> steps;
    Drawn before = drawn();
    float runnerLow = before.runner, runnerHigh = before.runner;
    for (int i = 0; i < hz / 2; ++i) {
        engine.frame(frame);
        const Drawn now = drawn();
        ASSERT_FALSE(std::isnan(now.mark) || std::isnan(now.runner)) << "frame " << i << ": not drawn";
        steps.push_back(before.mark - now.mark);  // the ground slides down the screen as the runner goes up
        runnerLow = std::min(runnerLow, now.runner);
        runnerHigh = std::max(runnerHigh, now.runner);
        before = now;
    }
    const auto [low, high] = std::minmax_element(steps.begin(), steps.end());
    const float expected = PlayerController::_instance->SpeedUp / static_cast<float>(hz) * kScreenHeight /
                           (2 * mainCamera(engine)->size());
    EXPECT_GT(*low, 0.5f * expected) << "a frame that (nearly) repeats the one before";
    EXPECT_LE(*high, 1.5f * *low) << "uneven steps: " << testing::PrintToString(steps);
    EXPECT_NEAR(*high, *low, 0.02f * expected) << testing::PrintToString(steps);
    EXPECT_LT(runnerHigh - runnerLow, 0.1f * expected) << "the runner shakes on the screen";
    // The same game speed at every rate: the runner covers SpeedUp world units a second.
    const double seconds = engine.time().time() - startTime;
    EXPECT_NEAR(seconds, 0.5, 1e-3);
    EXPECT_NEAR((runner.transform().position().y - startY) / seconds, PlayerController::_instance->SpeedUp,
                0.05 * PlayerController::_instance->SpeedUp);
}

// A busy machine shows frames late and unevenly (several game frames in one, a stall past the most a frame
// runs): the picture then moves by uneven steps, but always on, never back.
TEST_F(SmoothMotionTest, LateAndUnevenFramesNeverDrawTheRunBack) {
    enterQuietLevel();
    ASSERT_TRUE(PlayerController::_instance);
    for (int i = 0; i < 120; ++i) engine.frame(1.0f / 60);
    SceneObject& runner = PlayerController::_instance->object();
    SceneObject& ground = engine.scene().create("Mark");
    ground.transform().setPosition(runner.transform().position() + Vec3{0.6f, 2, 0});
    mark = &ground.addComponent<SpriteRenderer>();
    mark->setSprite("Snail");
    const float lengths[] = {0.037f, 0.079f, 1.0f / 144, 0.05f, 0.041f, 0.0062f, 0.11f, 0.024f};
    Drawn before = drawn();
    for (int i = 0; i < 16; ++i) {
        engine.frame(lengths[i % std::size(lengths)]);
        const Drawn now = drawn();
        ASSERT_FALSE(std::isnan(now.mark)) << "frame " << i << ": not drawn";
        EXPECT_GT(before.mark - now.mark, 0)
            << "frame " << i << " of " << lengths[i % std::size(lengths)] << " s";
        before = now;
    }
}

INSTANTIATE_TEST_SUITE_P(DisplayRates, SmoothMotionTest, testing::Values(60, 90, 120, 144),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Hz";
                         });

}  // namespace
}  // namespace engine::test
