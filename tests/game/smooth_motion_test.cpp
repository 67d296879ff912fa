// Drawn motion at any display rate, read from what the renderer is handed each frame: while the runner goes
// straight, every frame moves the picture by the same step (no frame repeats the one before), the runner
// stays put on the screen, and the game runs at the same speed whatever the rate; while the view turns and
// zooms, every frame turns and zooms it on as well, and a burst of particles flies on in every frame.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation.hpp"
#include "engine/camera.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_draw_list.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/rotation_camera.hpp"
#include "game/parts/feedback.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

// Screen pixels of the portrait window's height.
constexpr float kScreenHeight = 960;

struct Drawn {
    float mark;    // the screen y of a mark on the ground
    float runner;  // the screen y of the runner
    float turn;    // the mark's angle on the screen, degrees: the view's turn the other way
    float height;  // the mark's height on the screen: the view's zoom
};

class SmoothMotionTest : public GameTest, public testing::WithParamInterface<int> {
  protected:
    /// Where the mark and the runner are drawn in the frame that just ran.
    Drawn drawn() {
        Drawn d{NAN, NAN, NAN, NAN};
        const Camera* camera = mainCamera(engine);
        if (!camera) return d;
        const SpriteRenderer* runner = PlayerController::_instance->object().getComponent<SpriteRenderer>();
        for (const SpriteDraw& draw : spriteDrawList(engine, *camera, Camera::kPortraitAspect)) {
            if (draw.renderer == mark) {
                d.mark = draw.centre.y * kScreenHeight;
                d.turn = draw.rotation;
                d.height = draw.size.y * kScreenHeight;
            }
            if (draw.renderer == runner) d.runner = draw.centre.y * kScreenHeight;
        }
        return d;
    }
    /// A mark on the ground `ahead` of the runner, drawn from now on.
    void placeMark(Vec3 ahead) {
        SceneObject& ground = engine.scene().create("Mark");
        ground.transform().setPosition(PlayerController::_instance->object().transform().position() + ahead);
        mark = &ground.addComponent<SpriteRenderer>();
        mark->setSprite("Snail");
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

// The view's turn (an animation of the camera, stepped once a game frame) and its tap zoom (a view size eased
// once a game frame) are drawn at the present moment as well: at any rate every frame turns the view by the
// same angle, at 60 Hz a game frame's 3.75 degrees as before, and every frame zooms it on by about as much as
// the frame before. The turn takes the same time at every rate.
TEST_P(SmoothMotionTest, TheViewTurnsAndZoomsEvenly) {
    const int hz = GetParam();
    enterQuietLevel();
    ASSERT_TRUE(PlayerController::_instance && RotationCamera::_instance && ChangeColorCamera::_instance);
    RotationCamera& camera = *RotationCamera::_instance.get();
    Animator* turn = camera._animCam.get();
    ASSERT_NE(turn, nullptr);
    const float frame = 1.0f / static_cast<float>(hz);
    for (int i = 0; i < hz; ++i) engine.frame(frame);
    placeMark({0.6f, 1, 0});
    ASSERT_NE(mark->sprite(), nullptr);

    // What a tap in the camera's modes starts: the entry zoom lets go, the view turns right and zooms in.
    ChangeColorCamera::_instance->zoomIn = false;
    turn->setBool("Right", true);
    camera.isZoomin = true;
    std::vector<float> turns, zooms;
    Drawn before = drawn();
    const double startTime = engine.time().time();
    double turnedAt = -1;
    for (int i = 0; i < hz * 6 / 10; ++i) {
        engine.frame(frame);
        const Drawn now = drawn();
        ASSERT_FALSE(std::isnan(now.turn)) << "frame " << i << ": the mark is not drawn";
        turns.push_back(now.turn - before.turn);
        zooms.push_back(std::log(now.height / before.height));
        if (turnedAt < 0 && std::abs(now.turn - 90) < 1e-3f) turnedAt = engine.time().time() - startTime;
        before = now;
    }
    // The turn: 90 degrees in 0.4 s. Its first and last frames fall part way through a frame.
    const float expected = 90 / 0.4f / static_cast<float>(hz);
    const auto moving = [](float step) { return std::abs(step) > 1e-4f; };
    const auto first = std::find_if(turns.begin(), turns.end(), moving);
    const auto last = std::find_if(turns.rbegin(), turns.rend(), moving).base();
    ASSERT_GT(last - first, hz / 4) << testing::PrintToString(turns);
    for (auto step = first + 1; step < last - 1; ++step)
        EXPECT_NEAR(*step, expected, 0.02f * expected)
            << "frame " << step - turns.begin() << " of the turn: " << testing::PrintToString(turns);
    EXPECT_NEAR(before.turn, 90, 1e-3f);
    EXPECT_NEAR(turnedAt, 0.4, 2.5 / 60) << "the turn takes the same time at every rate";

    // The zoom eases in: from its second game frame on (its first shows at once, from standstill), every
    // frame zooms on, by not much more or less than the frame before.
    const auto zoomStart = std::find_if(zooms.begin(), zooms.end(), moving);
    ASSERT_NE(zoomStart, zooms.end());
    const auto settled = zoomStart + 2 * hz / 60 + 1;
    for (auto step = settled; step < zooms.end(); ++step) {
        const auto at = step - zooms.begin();
        ASSERT_GT(*step, 0) << "frame " << at << ": a zoom frame that repeats the one before "
                            << testing::PrintToString(zooms);
        EXPECT_LE(*step, 1.5f * *(step - 1)) << "frame " << at << ": " << testing::PrintToString(zooms);
        EXPECT_LE(*(step - 1), 1.5f * *step) << "frame " << at << ": " << testing::PrintToString(zooms);
    }
}

// What a tap sets off moves a step in each game frame's every-frame calls: a burst of particles, the score
// badge rising on the canvas, the character's squash. Drawn carried on from there, each moves on in every
// shown frame once two game frames have told its pace (its first steps show at once).
TEST_P(SmoothMotionTest, WhatATapSetsOffMovesOnInEveryFrame) {
    const int hz = GetParam();
    enterQuietLevel();
    ASSERT_TRUE(PlayerController::_instance && Feedback::_instance);
    Feedback& feedback = *Feedback::_instance.get();
    SceneObject& runner = PlayerController::_instance->object();
    const float frame = 1.0f / static_cast<float>(hz);
    for (int i = 0; i < hz; ++i) engine.frame(frame);
    const Camera* camera = mainCamera(engine);
    ASSERT_NE(camera, nullptr);
    placeMark({0.6f, 1, 0});
    ASSERT_FALSE(feedback.scoreBadges.empty());
    const Text* badge = feedback.scoreBadges.front()->object().child("Text")->getComponent<Text>();

    // Where each thing of a case is drawn, by what draws it.
    using Seen = std::vector<std::pair<const void*, Vec2>>;
    struct Case {
        const char* what;
        std::function<void()> tap;
        std::function<Seen()> seen;
        int gameFrames = 6;  // how long it is watched, game frames
    };
    const Case cases[] = {
        {"a burst of particles", [&] { feedback.groundTap(runner); },
         [&] {
             // Where each particle is drawn in the world: its place on the screen, less the view's own
             // motion.
             Seen at;
             const Vec3 view = engine.motion().drawnPosition(camera->object());
             const Vec2 half = camera->drawnHalfExtents(Camera::kPortraitAspect);
             for (const SpriteDraw& draw : spriteDrawList(engine, *camera, Camera::kPortraitAspect))
                 if (draw.renderer->object().name() == "Particle")
                     at.emplace_back(draw.renderer, Vec2{view.x + (draw.centre.x - 0.5f) * 2 * half.x,
                                                         view.y + (draw.centre.y - 0.5f) * 2 * half.y});
             return at;
         }},
        {"the score badge", [&] { feedback.arrowTap(mark->object(), 40, runner); },
         [&] {
             Seen at;
             for (const UiDraw& draw : uiDrawList(engine))
                 if (draw.text == badge) at.emplace_back(badge, Vec2{draw.rect.x, draw.rect.y});
             return at;
         }},
        {"the squash", [&] { feedback.jumpTap(mark->object(), runner); },
         [&] {
             Seen at;
             const SpriteRenderer* look = runner.getComponent<SpriteRenderer>();
             for (const SpriteDraw& draw : spriteDrawList(engine, *camera, Camera::kPortraitAspect))
                 if (draw.renderer == look) at.emplace_back(look, draw.size);
             return at;
         },
         // It springs back past its rest: watched until it turns, where it stands still a moment.
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.tap();
        for (int i = 0; i < 3 * hz / 60 + 1; ++i) engine.frame(frame);
        Seen before = c.seen();
        ASSERT_FALSE(before.empty()) << "not drawn";
        int compared = 0;
        const int watched = c.gameFrames * hz / 60;
        for (int i = 0; i < watched; ++i) {
            engine.frame(frame);
            const Seen now = c.seen();
            for (const auto& [what, at] : now)
                for (const auto& [was, then] : before)
                    if (was == what) {
                        ++compared;
                        EXPECT_GT(std::hypot(at.x - then.x, at.y - then.y), 1e-4f)
                            << "frame " << i << ": drawn as in the frame before";
                    }
            before = now;
        }
        EXPECT_GE(compared, watched);
        feedback.clearAll();
        for (int i = 0; i < hz / 2; ++i) engine.frame(frame);
    }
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
