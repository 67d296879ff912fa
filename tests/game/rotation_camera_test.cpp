#include <gtest/gtest.h>

#include <cmath>

#include "game/flow/rotation_camera.hpp"
#include "support/camera_rig.hpp"

namespace engine::test {
namespace {

using RotationCameraTest = CameraRig;

TEST_F(RotationCameraTest, CreationSetsTheNearAndFarSizes) {
    EXPECT_FLOAT_EQ(rotation->zoomTime, 5);
    EXPECT_FLOAT_EQ(rotation->zoom1, 3.5f);
    EXPECT_FLOAT_EQ(rotation->zoom2, 4.2f);
    EXPECT_EQ(RotationCamera::_instance.get(), rotation);
}

TEST_F(RotationCameraTest, ZoomCoversATwelfthOfTheRestEachFrameAndKeepsPinning) {
    camera->setSize(4.2f);
    rotation->isZoomin = true;
    frames(51);
    EXPECT_GT(camera->size() - 3.3f, 0.01f);
    frames(1);
    EXPECT_LT(camera->size() - 3.3f, 0.01f);
    EXPECT_FLOAT_EQ(rotation->zoom1, 3.3f);
    frames(200);
    EXPECT_NEAR(camera->size(), 3.3f, 1e-5);
    EXPECT_TRUE(rotation->isZoomin);  // the flag stays set at the target

    // Zooming in wins while both flags are set; alone, the zoom out heads back to the far size.
    rotation->isZoomOut = true;
    frames(5);
    EXPECT_NEAR(camera->size(), 3.3f, 1e-5);
    rotation->isZoomin = false;
    frames(300);
    EXPECT_NEAR(camera->size(), 4.2f, 1e-5);
}

TEST_F(RotationCameraTest, ZoomModeTapTogglesByViewSize) {
    struct Case {
        float size;
        bool zoomin, zoomOut;
    };
    // Sizes compare in double precision: 4.1f and 3.1f are a hair below 4.1 and 3.1.
    const Case cases[] = {
        {4.2f, true, false}, {4.5f, true, false}, {4.1f, false, true},  {4.0f, false, true},
        {3.3f, false, true}, {3.2f, false, true}, {3.1f, false, false}, {3.0f, false, false},
    };
    rotation->state = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        rotation->isZoomin = rotation->isZoomOut = false;
        camera->setSize(c.size);
        colors->zoomIn = colors->transition = true;
        colors->timeZoomIn = 0.5f;
        tap();
        EXPECT_EQ(rotation->isZoomin, c.zoomin);
        EXPECT_EQ(rotation->isZoomOut, c.zoomOut);
        // The player's zoom takes over from an entry zoom still under way; no zoom, no takeover.
        EXPECT_EQ(colors->zoomIn, !(c.zoomin || c.zoomOut));
        EXPECT_FALSE(colors->transition);
        EXPECT_FALSE(rotation->rayShoot || rotation->rayShootNguoc);
    }
}

// A tap in mode 0 stops the game-over zoom, and the entry zoom only once it has settled on its size: one in
// the entry's first second would leave the run at whatever size the view had reached.
TEST_F(RotationCameraTest, TapInModeZeroOnlyStopsTheColourZooms) {
    PlayerController& player = character();
    player.MoveMent.collider = &tile(270);
    for (const float entryTime : {0.0f, 0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(entryTime);
        colors->zoomIn = colors->transition = true;
        colors->timeZoomIn = entryTime;
        tap();
        EXPECT_EQ(colors->zoomIn, entryTime < 1);
        EXPECT_FALSE(colors->transition);
        EXPECT_FALSE(rotation->rayShoot || rotation->rayShootNguoc || rotation->right || rotation->left ||
                     rotation->mid || rotation->isZoomin || rotation->isZoomOut);
    }
}

TEST_F(RotationCameraTest, ArmingTapRecordsTheTileDirection) {
    struct Case {
        int mode;
        float angle;
        bool right, left, mid;
    };
    const Case cases[] = {
        {1, 270, true, false, false}, {2, 270, true, true, false}, {1, 0, false, false, true},
        {2, 0, false, false, true},   {1, 90, false, true, false}, {2, 90, false, true, false},
        {1, 180, true, true, true},  // any other angle leaves the flags as they were
    };
    PlayerController& player = character();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " angle " << c.angle);
        Collider& hit = tile(c.angle);
        ASSERT_EQ(hit.object().transform().eulerZ(), c.angle);
        player.MoveMent.collider = &hit;
        rotation->state = c.mode;
        rotation->rayShoot = rotation->rayShootNguoc = false;
        rotation->right = rotation->left = rotation->mid = true;
        tap();
        EXPECT_EQ(rotation->rayShoot, c.mode == 1);
        EXPECT_EQ(rotation->rayShootNguoc, c.mode == 2);
        EXPECT_EQ(rotation->right, c.right);
        EXPECT_EQ(rotation->left, c.left);
        EXPECT_EQ(rotation->mid, c.mid);
        engine.scene().destroy(&hit.object());
    }
}

TEST_F(RotationCameraTest, WithoutACharacterATapStillArms) {
    rotation->state = 1;
    tap();
    EXPECT_TRUE(rotation->rayShoot);
    EXPECT_FALSE(rotation->right || rotation->left || rotation->mid);
    frames(5);
    EXPECT_FALSE(animCam->getBool("Right") || animCam->getBool("Left"));
    EXPECT_EQ(animCam->currentStateName(), "Idle");
}

// Mode 1: a right turn turns the view so that the road ahead points up again, an up tile turns it back.
TEST_F(RotationCameraTest, ClockwiseModeTurnsTheViewWithTheCharacter) {
    PlayerController& player = character();
    Collider& turnRight = tile(270);
    Collider& up = tile(0);
    Collider& turnLeft = tile(90);
    rotation->state = 1;

    player.MoveMent.collider = &turnRight;
    tap();
    // The tap frame's rotation step ran before the tap armed the camera.
    EXPECT_FALSE(animCam->getBool("Right"));
    frames(1);
    EXPECT_TRUE(animCam->getBool("Right"));
    frames(40);
    EXPECT_EQ(animCam->currentStateName(), "Rotation");
    EXPECT_FLOAT_EQ(cam->transform().eulerZ(), 270);
    // The character now runs along +x: that is the top of the turned view.
    const Vec3 screenUp = cam->transform().rotation().rotate({0, 1, 0});
    EXPECT_NEAR(screenUp.x, 1, 1e-5);
    EXPECT_NEAR(screenUp.y, 0, 1e-5);

    // The look-ahead line meets an up tile: armed for a right turn, nothing happens until the tap on it.
    player.MoveMent.collider = &up;
    frames(5);
    EXPECT_TRUE(animCam->getBool("Right"));
    tap();
    EXPECT_TRUE(rotation->mid);
    frames(1);
    EXPECT_FALSE(animCam->getBool("Right"));
    frames(60);
    EXPECT_EQ(animCam->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(cam->transform().eulerZ(), 0);

    // A left turn in the same mode turns the view the other way; the up tile clears it again.
    player.MoveMent.collider = &turnLeft;
    tap();
    frames(41);
    EXPECT_TRUE(animCam->getBool("Left"));
    EXPECT_EQ(animCam->currentStateName(), "Left");
    EXPECT_FLOAT_EQ(cam->transform().eulerZ(), 90);
    player.MoveMent.collider = &up;
    tap();
    frames(1);
    EXPECT_FALSE(animCam->getBool("Left"));
    frames(60);
    EXPECT_FLOAT_EQ(cam->transform().eulerZ(), 0);
}

// Mode 2 exchanges the turns: a right-turn tile sets "Left", a left-turn tile met later sets "Right".
TEST_F(RotationCameraTest, CounterClockwiseModeExchangesTheTurns) {
    PlayerController& player = character();
    Collider& turnRight = tile(270);
    Collider& turnLeft = tile(90);
    rotation->state = 2;

    player.MoveMent.collider = &turnRight;
    tap();
    frames(1);
    EXPECT_TRUE(animCam->getBool("Left"));
    EXPECT_FALSE(animCam->getBool("Right"));

    player.MoveMent.collider = &turnLeft;  // still armed, no tap
    frames(1);
    EXPECT_TRUE(animCam->getBool("Right"));
}

TEST_F(RotationCameraTest, UpTileClearsOnlyTheTurnThatIsShowing) {
    PlayerController& player = character();
    Collider& up = tile(0);
    player.MoveMent.collider = &up;
    rotation->mid = true;

    // In the turn-in state the bool is cleared; with the controller still in Idle it is left alone.
    animCam->setBool("Right", true);
    rotation->XoayXuoi();
    EXPECT_TRUE(animCam->getBool("Right"));
    frames(1);
    ASSERT_EQ(animCam->currentStateName(), "Rotation");
    rotation->XoayNguoc();
    EXPECT_FALSE(animCam->getBool("Right"));

    animCam->play("Left");
    animCam->setBool("Left", true);
    animCam->setBool("Right", true);
    rotation->XoayXuoi();
    EXPECT_FALSE(animCam->getBool("Left"));
    EXPECT_TRUE(animCam->getBool("Right"));

    // Without a look-ahead hit nothing changes.
    player.MoveMent.collider = nullptr;
    animCam->setBool("Left", true);
    rotation->right = rotation->left = true;
    rotation->XoayXuoi();
    rotation->XoayNguoc();
    EXPECT_TRUE(animCam->getBool("Left"));
}

}  // namespace
}  // namespace engine::test
