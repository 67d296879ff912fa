// Drawn motion at the present moment, read from the sprite draw list the renderer is handed: bodies (and
// what rides on them) and the cameras that move in the steps are drawn evenly at any display rate, where
// they stand when the frame is shown, while the game's own transforms stay on the step; a turn shows at once
// and a stop takes back what was drawn ahead without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera.hpp"
#include "engine/frame_clock.hpp"
#include "engine/physics.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/rect_transform.hpp"
#include "support/headless.hpp"

namespace engine::test {
namespace {

constexpr float kSpeed = 3;  // world units a second

// Moves its object onto the target in every physics step: a camera that follows hard.
class StepFollower : public Component {
  public:
    void fixedUpdate() override {
        if (target) transform().setPosition(target->transform().position() + Vec3{0, 0, -10});
    }
    Ref<SceneObject> target;
};

class DrawnMotionTest : public HeadlessTest {
  protected:
    DrawnMotionTest() {
        cameraObject = &engine.scene().create("Camera");
        cameraObject->transform().setPosition({0, 0, -10});
        camera = &cameraObject->addComponent<Camera>();
        camera->setMain(true);
        camera->setSize(50);  // wide enough for every run here
        body = &engine.scene().create("Body");
        body->addComponent<Rigidbody>().setVelocity({kSpeed, 0});
        // The picture rides on a child of the body, as a character's parts do.
        SceneObject& picture = engine.scene().create("Picture", body);
        sprite = &picture.addComponent<SpriteRenderer>();
        sprite->setSprite("Arrow");
    }
    /// Where the body's picture is drawn, in world units from the middle of the view.
    Vec2 drawn() {
        for (const SpriteDraw& d : spriteDrawList(engine, *camera, Camera::kPortraitAspect)) {
            if (d.renderer != sprite) continue;
            const Vec2 half = camera->halfExtents();
            return {(d.centre.x - 0.5f) * 2 * half.x, (d.centre.y - 0.5f) * 2 * half.y};
        }
        ADD_FAILURE() << "the picture is not drawn";
        return {};
    }

    SceneObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    SceneObject* body = nullptr;
    SpriteRenderer* sprite = nullptr;
};

TEST_F(DrawnMotionTest, ABodyIsDrawnEvenlyWhereItStandsAtThePresentMomentAtAnyRate) {
    for (const int hz : {60, 90, 144, 30}) {
        SCOPED_TRACE(hz);
        const float frame = 1.0f / static_cast<float>(hz);
        // A few frames to start moving at this rate.
        for (int i = 0; i < 3; ++i) engine.frame(frame);
        float last = drawn().x;
        for (int i = 0; i < hz; ++i) {
            engine.frame(frame);
            const float x = drawn().x;
            ASSERT_NEAR(x - last, kSpeed * frame, 1e-4f) << "frame " << i;
            last = x;
            // The game's transform is the physics state; the drawing is carried on from it by less than a
            // step and a game frame.
            const float state = body->transform().position().x;
            ASSERT_GE(x, state - 1e-5f);
            ASSERT_LT(
                x, state + kSpeed * (Time::kFixedStep + (1.0f / GameFrameClock::kFramesPerSecond)) + 1e-5f);
            // At 60 Hz every display frame is a game frame: the drawing is the game's present, nothing later.
            if (hz == 60) {
                ASSERT_NEAR(x, state + engine.physicsPhase() * kSpeed, 1e-4f);
            }
        }
    }
}

TEST_F(DrawnMotionTest, MovesBetweenStepsShowAtOnceAndAStopTakesBackWhatWasDrawnAheadWithoutAJump) {
    const float frame = 1.0f / 144;
    for (int i = 0; i < 10; ++i) engine.frame(frame);
    // A move made between steps (a slide in an every-frame call, a teleport) is drawn in the same frame.
    const Vec2 before = drawn();
    body->transform().translate({0, 1, 0});
    EXPECT_NEAR(drawn().y - before.y, 1, 1e-5f);
    EXPECT_NEAR(drawn().x, before.x, 1e-5f);
    engine.frame(frame);

    body->getComponent<Rigidbody>()->setVelocity({0, 0});
    float last = drawn().x;
    for (int i = 0; i < 72; ++i) {
        engine.frame(frame);
        // Back by less than it came forward in a frame: a glide, not a jump.
        ASSERT_GT(drawn().x, last - kSpeed * frame) << "frame " << i << " jumps back";
        ASSERT_LE(drawn().x, last + 1e-6f) << "frame " << i << " goes on";
        last = drawn().x;
    }
    EXPECT_NEAR(last, body->transform().position().x, 1e-4f) << "at rest it is drawn where it is";
}

TEST_F(DrawnMotionTest, ATurnShowsInTheNextFrameAndTheOldWayIsNotOvershot) {
    for (const int hz : {60, 144}) {
        SCOPED_TRACE(hz);
        const float frame = 1.0f / static_cast<float>(hz);
        Rigidbody& rb = *body->getComponent<Rigidbody>();
        rb.setVelocity({kSpeed, 0});
        for (int i = 0; i < hz / 4; ++i) engine.frame(frame);
        const Vec2 before = drawn();
        // The turn, as a tap makes it in an every-frame call: the velocity changes between steps.
        rb.setVelocity({0, kSpeed});
        float lastX = before.x, lastY = before.y;
        for (int i = 0; i < hz / 4; ++i) {
            engine.frame(frame);
            const Vec2 now = drawn();
            if (i == 0) {
                EXPECT_GT(now.y - before.y, 0.5f * kSpeed * frame) << "the new way shows at once";
            }
            EXPECT_GE(now.y, lastY - 1e-6f) << "frame " << i;
            EXPECT_GT(now.x, lastX - kSpeed * frame) << "frame " << i << " jumps back along the old way";
            lastX = now.x;
            lastY = now.y;
        }
        EXPECT_NEAR(lastX, body->transform().position().x, 1e-4f) << "the corner is where the body turned";
    }
}

// Moves its object along a straight path to where it stands at the physics state, in every-frame calls, as a
// ghost along a recorded run is moved.
class PathWalker : public Component {
  public:
    void update() override {
        const double steps = static_cast<double>(engine().time().stepCount());
        transform().setPosition({static_cast<float>(steps * kSpeed * Time::kFixedStep), 5, 0});
    }
};

TEST_F(DrawnMotionTest, WhatTheGameMovesInItsEveryFrameCallsIsCarriedOnAtTheRateItGives) {
    SceneObject& walker = engine.scene().create("Walker");
    walker.addComponent<PathWalker>();
    SpriteRenderer& look = engine.scene().create("Look", &walker).addComponent<SpriteRenderer>();
    look.setSprite("Arrow");
    for (const bool rateGiven : {false, true}) {
        SCOPED_TRACE(rateGiven ? "its rate given" : "drawn as it stands");
        engine.motion().follow(walker);
        if (rateGiven) engine.motion().setRate(walker, {kSpeed, 0, 0});
        for (int i = 0; i < 10; ++i) engine.frame(1.0f / 144);
        std::vector<float> steps;
        float last = engine.motion().drawnPosition(walker).x;
        for (int i = 0; i < 72; ++i) {
            engine.frame(1.0f / 144);
            const float x = engine.motion().drawnPosition(walker).x;
            steps.push_back(x - last);
            last = x;
        }
        const auto [low, high] = std::minmax_element(steps.begin(), steps.end());
        // As it stands it moves only in the frames that ran a step; carried on, in every frame alike.
        if (rateGiven) {
            EXPECT_NEAR(*low, kSpeed / 144, 1e-4f) << testing::PrintToString(steps);
            EXPECT_NEAR(*high, kSpeed / 144, 1e-4f) << testing::PrintToString(steps);
        } else {
            EXPECT_NEAR(*low, 0, 1e-6f);
        }
        engine.motion().stopFollowing(walker);
    }
}

// What the game moves a step in each game frame's update: an object's place (a particle, a tween), a UI
// rect's anchored position (a badge that rises) or a picture's stretch (a squash).
enum class Stepped { Position, Anchored, Stretch };

// Moves `what` of its object a step along x in every game frame's update; `jumpAt` (the game frame) puts it
// `jump` further at once; from `stopAt` on it stands still.
class FrameStepper : public Component {
  public:
    void update() override {
        ++frames;
        float x = value();
        if (stopAt < 0 || frames < stopAt) x += step;
        if (frames == jumpAt) x += jump;
        switch (what) {
            case Stepped::Position:
                transform().setLocalPosition({x, 5, 0});
                break;
            case Stepped::Anchored:
                object().getComponent<RectTransform>()->anchoredPosition = {x, 5};
                break;
            case Stepped::Stretch:
                object().getComponent<SpriteRenderer>()->setDrawScale({x, 1});
                break;
        }
    }
    /// Where the game has it.
    float value() const {
        switch (what) {
            case Stepped::Position:
                return transform().localPosition().x;
            case Stepped::Anchored:
                return object().getComponent<RectTransform>()->anchoredPosition.x;
            case Stepped::Stretch:
                return object().getComponent<SpriteRenderer>()->drawScale().x;
        }
        return 0;
    }
    /// Where the frame last placed draws it.
    float drawn() const {
        const DrawnMotion& motion = engine().motion();
        switch (what) {
            case Stepped::Position:
                return motion.drawnPoint(object(), {}).x;
            case Stepped::Anchored:
                return motion
                    .drawnAnchoredPosition(object(), object().getComponent<RectTransform>()->anchoredPosition)
                    .x;
            case Stepped::Stretch:
                return object().getComponent<SpriteRenderer>()->drawnScale().x;
        }
        return 0;
    }
    Stepped what = Stepped::Position;
    float step = 0;
    float jump = 0;
    int frames = 0;
    int jumpAt = -1;
    int stopAt = -1;
};

// What carry() follows (and a picture's stretch) is drawn carried on from its game frame by the part of a
// frame the display stands past it: a steady move shows in every frame alike; a jump (out of standstill or in
// the middle of a move) shows where it lands at once, never carried beyond it; a stop at full pace takes
// back what was drawn beyond the end over a few frames, never in one jump.
TEST_F(DrawnMotionTest, WhatMovesOnceAGameFrameIsCarriedOnButAJumpIsNot) {
    struct Case {
        const char* what;
        Stepped stepped;
        float step, jump;
        bool stops = false;
    };
    const Case cases[] = {{"a steady move", Stepped::Position, 0.06f, 0},
                          {"a jump from standstill", Stepped::Position, 0, 3},
                          {"a jump on a move", Stepped::Position, 0.06f, 3},
                          {"a stop at full pace", Stepped::Position, 0.06f, 0, true},
                          {"a badge that rises", Stepped::Anchored, -6, 0},
                          {"a badge that stops", Stepped::Anchored, -6, 0, true},
                          {"a stretch", Stepped::Stretch, 0.02f, 0},
                          {"a stretch set at once", Stepped::Stretch, 0.02f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& mover = engine.scene().create("Mover");
        if (c.stepped == Stepped::Anchored) mover.addComponent<RectTransform>();
        if (c.stepped == Stepped::Stretch) mover.addComponent<SpriteRenderer>().setSprite("Arrow");
        FrameStepper& stepper = mover.addComponent<FrameStepper>();
        stepper.what = c.stepped;
        stepper.step = c.step;
        stepper.jump = c.jump;
        stepper.jumpAt = c.jump != 0 ? 20 : -1;
        stepper.stopAt = c.stops ? 20 : -1;
        engine.motion().carry(mover);
        const float way = c.step < 0 ? -1 : 1;
        const float frameStep = std::abs(c.step) * 60 / 144;
        std::vector<float> steps;
        float last = stepper.drawn();
        while (stepper.frames < 40) {
            engine.frame(1.0f / 144);
            const float x = stepper.drawn();
            const float ahead = way * (x - stepper.value());
            // Never drawn past where the game's next frame takes it.
            EXPECT_LE(ahead, std::abs(c.step) + 1e-4f) << "game frame " << stepper.frames;
            // After a stop: never drawn back by more than half a frame's step at full pace.
            if (c.stops && stepper.frames >= 20) {
                EXPECT_GE(way * (x - last), -0.5f * frameStep)
                    << "game frame " << stepper.frames << ": a jump back";
            }
            // The steps tell a pace from the second game frame of a move on (drawn evenly from the third),
            // and again two after a jump.
            const bool nearJump = stepper.frames >= stepper.jumpAt && stepper.frames <= stepper.jumpAt + 3;
            const bool stopped = c.stops && stepper.frames >= 19;
            if (stepper.frames > 3 && !nearJump && !stopped) steps.push_back(x - last);
            last = x;
        }
        // A steady move: every frame moves by a display frame's share of the step.
        if (c.step != 0) {
            for (const float s : steps)
                EXPECT_NEAR(s, c.step * 60 / 144, 1e-4f * std::max(1.0f, std::abs(c.step)))
                    << testing::PrintToString(steps);
        }
        engine.scene().destroy(&mover);
        frames(1);
    }
}

TEST_F(DrawnMotionTest, ACameraThatFollowsInTheStepsHoldsItsTargetStillOnTheScreen) {
    auto& follower = cameraObject->addComponent<StepFollower>();
    follower.target = body;
    for (const bool drawnBetween : {true, false}) {
        SCOPED_TRACE(drawnBetween ? "camera placed with it" : "camera drawn as it stands");
        if (drawnBetween)
            engine.motion().follow(*cameraObject);
        else
            engine.motion().stopFollowing(*cameraObject);
        EXPECT_EQ(engine.motion().follows(*cameraObject), drawnBetween);
        for (int i = 0; i < 10; ++i) engine.frame(1.0f / 144);  // two steps to take the new way
        float low = drawn().x, high = low;
        for (int i = 0; i < 144; ++i) {
            engine.frame(1.0f / 144);
            low = std::min(low, drawn().x);
            high = std::max(high, drawn().x);
        }
        const float wander = high - low;
        // As it stands, the camera jumps on by a step whenever a step ran, and the body slides back.
        if (drawnBetween)
            EXPECT_LT(wander, 1e-4f);
        else
            EXPECT_GT(wander, 0.5f * kSpeed * Time::kFixedStep);
    }
}

TEST_F(DrawnMotionTest, ADestroyedBodyIsForgottenAndANewOneStartsWhereItIs) {
    engine.frame(1.0f / 60);
    engine.frame(1.0f / 60);
    EXPECT_TRUE(engine.motion().follows(*body));
    engine.scene().destroy(body);
    engine.frame(1.0f / 60);
    SceneObject& next = engine.scene().create("Next");
    next.transform().setPosition({2, 0, 0});
    next.addComponent<Rigidbody>().setVelocity({kSpeed, 0});
    EXPECT_TRUE(engine.motion().follows(next));
    EXPECT_NEAR(engine.motion().drawnPosition(next).x, 2, 1e-6f) << "before its first step";
    SceneObject& idle = engine.scene().create("Idle");
    EXPECT_FALSE(engine.motion().follows(idle));
    EXPECT_EQ(engine.motion().drawnOffset(idle), (Vec3{}));
}

// ---- Frame timing ----

TEST(FrameClock, CountsWobblingFramesAsWholeRefreshesAndKeepsPaceWithRealTime) {
    for (const double hz : {60.0, 90.0, 120.0, 144.0}) {
        SCOPED_TRACE(hz);
        FrameClock clock(hz);
        const double period = 1 / hz;
        // Wobbles of up to 15 % of a refresh, a missed refresh, and a stall far from whole refreshes.
        const std::vector<double> measured = {1.1, 0.9, 1.15, 0.85, 1.0, 2.05, 0.95, 1.05, 5.5, 1.0};
        // (The stall is counted with the 0.05 of a refresh carried into it.)
        const std::vector<double> counted = {1, 1, 1, 1, 1, 2, 1, 1, 5.55, 1};
        double real = 0, game = 0;
        for (size_t i = 0; i < measured.size(); ++i) {
            const double out = clock.advance(measured[i] * period);
            EXPECT_NEAR(out, counted[i] * period, 1e-9) << "frame " << i;
            real += measured[i] * period;
            game += out;
            EXPECT_LE(std::abs(real - game), 0.2 * period + 1e-9) << "frame " << i;
        }
    }
    // Without a known rate, and for nonsense, measured times pass as they are.
    FrameClock unknown;
    EXPECT_DOUBLE_EQ(unknown.advance(0.0123), 0.0123);
    EXPECT_DOUBLE_EQ(unknown.advance(-1), 0);
    EXPECT_DOUBLE_EQ(FrameClock(std::nan("")).advance(0.01), 0.01);
}

TEST(FrameClock, TheRefreshRateShowsInFramesTimedToTheMillisecond) {
    for (const double hz : {60.0, 90.0, 120.0, 144.0}) {
        SCOPED_TRACE(hz);
        RefreshEstimate estimate;
        double last = 0;
        for (int i = 1; i <= 40; ++i) {
            // A browser's clock in whole milliseconds; one stall among the frames.
            const double now = std::floor(i / hz * 1000 + (i > 20 ? 250 : 0)) / 1000;
            estimate.note(now - last);
            last = now;
        }
        EXPECT_NEAR(estimate.hz(), hz, 0.02 * hz);
    }
    RefreshEstimate busy;
    for (int i = 0; i < 40; ++i) busy.note(0.0005);
    EXPECT_EQ(busy.hz(), 0) << "no display runs at 2000 Hz";
}

}  // namespace
}  // namespace engine::test
