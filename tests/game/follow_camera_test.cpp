#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "game/parts/follow_camera.hpp"
#include "support/camera_rig.hpp"

namespace engine::test {
namespace {

// Counts physics steps, so expectations can be written per step whatever the frame rate.
class StepCounter : public Component {
  public:
    void fixedUpdate() override { ++steps; }
    int steps = 0;
};

class FollowCameraTest : public CameraRig {
  protected:
    FollowCameraTest() {
        counter = &cam->addComponent<StepCounter>();
        player = &engine.scene().create("Runner");
        player->setTag("Player");
        player->transform().setPosition({3, -2, 0});
    }
    Vec3 at() const { return cam->transform().position(); }

    StepCounter* counter = nullptr;
    SceneObject* player = nullptr;
};

TEST_F(FollowCameraTest, CreationTurnsFollowingOffAndAsksForSixtyFrames) {
    engine.time().setTargetFrameRate(30);
    SceneObject& other = engine.scene().create("Other");
    FollowCamera& second = other.addComponent<FollowCamera>();
    second.isFollow = true;
    EXPECT_EQ(engine.time().targetFrameRate(), 60);
    EXPECT_EQ(FollowCamera::_instance.get(), follow);  // the first one keeps the slot
    EXPECT_FALSE(follow->isFollow);
}

TEST_F(FollowCameraTest, ComesToRestAtTargetPlusOffsetOverSmoothingTimesStep) {
    struct Case {
        Vec3 offset;
        float smoothing;
    };
    for (const Case c : {Case{{0, 0, 0}, 5}, Case{{0.1f, -0.05f, 0}, 5}, Case{{-0.2f, 0.3f, 0}, 14}}) {
        SCOPED_TRACE(c.smoothing);
        cam->transform().setPosition({0, 0, -10});
        follow->target = nullptr;
        follow->setup();
        follow->offset = c.offset;
        follow->smoothing = c.smoothing;
        follow->isFollow = true;
        frames(600);
        const float k = c.smoothing * Time::kFixedStep;
        EXPECT_NEAR(at().x, 3 + c.offset.x / k, 1e-3);
        EXPECT_NEAR(at().y, -2 + c.offset.y / k, 1e-3);
        EXPECT_FLOAT_EQ(at().z, -10);  // no depth offset, no depth change
    }
}

TEST_F(FollowCameraTest, EachStepCoversAQuarterOfTheWayOrSnapsWhenDead) {
    follow->setup();
    follow->smoothing = 5;
    follow->offset = {0.5f, 0, 0.4f};
    follow->isFollow = true;
    cam->transform().setPosition({0, 0, -10});
    player->transform().setPosition({10, 0, 0});

    // One step: targetPos = camera + d * smoothing * h = (1, 0); easing goes a quarter of the way to it +
    // offset.
    const int before = counter->steps;
    while (counter->steps == before) frames(1);
    ASSERT_EQ(counter->steps, before + 1);
    EXPECT_FLOAT_EQ(follow->interpVelocity, 50);
    EXPECT_FLOAT_EQ(follow->targetPos.x, 1);
    EXPECT_FLOAT_EQ(at().x, 0.25f * 1.5f);
    EXPECT_FLOAT_EQ(at().z, -10 + 0.1f);

    // Depth drifts by a quarter of offset z per step; in snapping mode by the whole of it.
    int start = counter->steps;
    float z0 = at().z;
    frames(30);
    EXPECT_NEAR(at().z, z0 + 0.1f * static_cast<float>(counter->steps - start), 1e-4);

    follow->isDead = true;
    cam->transform().setPosition({0, 0, -10});
    start = counter->steps;
    while (counter->steps == start) frames(1);
    ASSERT_EQ(counter->steps, start + 1);
    EXPECT_FLOAT_EQ(at().x, 1 + 0.5f);  // smoothing * h of the distance, plus offset
    EXPECT_FLOAT_EQ(at().z, -10 + 0.4f);
}

TEST_F(FollowCameraTest, AfterTheTargetDiesTheCameraWaitsForTheNextSetup) {
    follow->setup();
    ASSERT_EQ(follow->target.get(), player);
    follow->smoothing = 5;
    follow->isFollow = true;
    frames(10);

    engine.scene().destroy(player);
    frames(1);
    EXPECT_FALSE(follow->target);
    const Vec3 stopped = at();
    frames(20);
    EXPECT_EQ(at(), stopped);

    // No one to follow: setup reports it and leaves the target empty.
    follow->setup();
    EXPECT_FALSE(follow->target);
    EXPECT_TRUE(log().contains("FollowCamera::setup"));

    SceneObject& next = engine.scene().create("Next");
    next.setTag("Player");
    next.transform().setPosition({-4, 6, 0});
    follow->setup();
    EXPECT_EQ(follow->target.get(), &next);
    frames(600);
    EXPECT_NEAR(at().x, -4, 1e-3);
    EXPECT_NEAR(at().y, 6, 1e-3);

    // A live target is kept even when another object carries the tag.
    SceneObject& third = engine.scene().create("Third");
    third.setTag("Player");
    follow->setup();
    EXPECT_EQ(follow->target.get(), &next);

    // Following off: the camera stays put.
    follow->isFollow = false;
    next.transform().setPosition({20, 20, 0});
    frames(10);
    EXPECT_NEAR(at().x, -4, 1e-3);
}

}  // namespace
}  // namespace engine::test
