/*
 * Checks how ChangeColorCamera paints the view, sets the pace of the game and zooms the camera,
 * using a camera rig and a live character. Some tests call SwitchColor with a scheme number and
 * compare colours, polygons, flags and speeds; others set a zoom or mode flag and step single
 * frames. The component keeps its flags and timers between calls, so a test either resets them
 * first or checks how one effect carries into the next. Frame counts and expected sizes assume
 * steps of a sixtieth of a second.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/log.hpp"
#include "game/flow/change_color_camera.hpp"
#include "support/camera_rig.hpp"

namespace engine::test {
namespace {

class ChangeColorCameraTest : public CameraRig {
  protected:
    ChangeColorCameraTest() : player(character()) {}

    // The index is not checked, so it must lie inside daGiac, which one test shortens to two
    // entries.
    const Sprite* polygon(int i) { return colors->daGiac[static_cast<size_t>(i)]; }
    /// Whether the panel, the background and both polygons show scheme colour `colour` and polygon `poly`.
    void expectPainted(int colour, int poly) {
        // Reads the expected colour from the component's own list, so the tests check which entry
        // was chosen and not its value.
        const Color c = colors->color[static_cast<size_t>(colour)];
        EXPECT_EQ(panelImage->color, c);
        EXPECT_EQ(camera->background(), c);
        for (SpriteRenderer* r : polygons) EXPECT_EQ(r->sprite(), polygon(poly));
    }

    // Not to be used once a test has destroyed the character.
    PlayerController& player;
};

TEST_F(ChangeColorCameraTest, StartCollectsTheActiveRenderersAndShowsTheNormalBackground) {
    EXPECT_EQ(colors->_camera.get(), camera);
    ASSERT_EQ(colors->sprites.size(), 2u);
    EXPECT_TRUE(bgNormal->activeSelf());
    EXPECT_FALSE(bgSnail->activeSelf());

    // A hidden renderer is not collected.
    SceneObject& rig = engine.scene().create("Rig");
    SceneObject& hidden = engine.scene().create("Hidden", &rig);
    hidden.addComponent<SpriteRenderer>();
    hidden.setActive(false);
    SceneObject& shown = engine.scene().create("Shown", &rig);
    shown.addComponent<SpriteRenderer>();
    // The rig object has no Camera, which is logged, yet its renderers are still collected. Of the
    // two children only the active one counts, so the list has one entry.
    ChangeColorCamera& other = rig.addComponent<ChangeColorCamera>();
    frames(1);
    EXPECT_EQ(other.sprites.size(), 1u);
    EXPECT_TRUE(log().contains("no Camera"));
}

// Each row starts from scheme 6, so an entry of -1 expects colour or polygon 6 to remain. Row {8,
// 8, -1} therefore expects colour 8 with polygon 6.
TEST_F(ChangeColorCameraTest, EachSchemePaintsItsColoursBackgroundsAndPolygon) {
    struct Case {
        int scheme;
        int colour;  // -1: colours unchanged
        int poly;    // -1: polygon unchanged
        bool normalBackground;
        bool purple, snail, slowDown;
    };
    const Case cases[] = {
        {0, 0, 0, true, false, false, false},  {1, 1, 1, true, false, false, false},
        {2, 2, 2, true, false, false, false},  {3, 3, 3, true, false, false, false},
        {4, 4, 4, true, true, false, false},   {5, 5, 5, true, false, false, false},
        {6, 6, 6, true, false, false, false},  {7, -1, -1, true, false, false, true},
        {8, 8, -1, false, false, true, false}, {9, 9, 1, true, false, false, false},
    };
    setLevel(0);  // no speed row matches
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        colors->SwitchColor(6);  // a known starting point
        // Clearing SnailColor matters most: left set by scheme 8, it would lock out schemes 0 to 7
        // in later rows.
        colors->SnailColor = colors->GiamToc = false;
        // Starts as true so that the table shows which schemes switch it off. Scheme 9 does not
        // touch it, hence the exception in the check below.
        colors->mauTimSpeed = true;
        bgNormal->setActive(true);
        bgSnail->setActive(false);
        colors->SwitchColor(c.scheme);
        expectPainted(c.colour < 0 ? 6 : c.colour, c.poly < 0 ? 6 : c.poly);
        EXPECT_EQ(bgNormal->activeSelf(), c.normalBackground);
        EXPECT_EQ(bgSnail->activeSelf(), !c.normalBackground);
        EXPECT_EQ(colors->mauTimSpeed, c.purple || c.scheme == 9);  // the map scheme leaves the flags alone
        EXPECT_EQ(colors->SnailColor, c.snail);
        EXPECT_EQ(colors->GiamToc, c.slowDown);
    }
}

// The list holds ten colours, so 0 to 9 are schemes of their own, 10 counts as scheme 0, and 11 or
// -1 only leave a log message.
TEST_F(ChangeColorCameraTest, IndexEqualToTheColourCountMeansSchemeZeroAndHigherIndicesDoNothing) {
    colors->SwitchColor(3);
    colors->SwitchColor(10);
    expectPainted(0, 0);

    // Painting scheme 3 again gives the refused calls something visible to leave alone; after the
    // wrapped call the view showed scheme 0.
    colors->SwitchColor(3);
    log().clear();
    colors->SwitchColor(11);
    expectPainted(3, 3);
    EXPECT_TRUE(log().contains("SwitchColor: no scheme 11"));
    colors->SwitchColor(-1);
    expectPainted(3, 3);
    EXPECT_TRUE(log().contains("SwitchColor: no scheme -1"));
}

// Colour 8 together with polygon 0 is the mark of the lock: scheme 8 changes only the colour, so
// the polygon still comes from the first switch to scheme 0.
TEST_F(ChangeColorCameraTest, SnailColouringLocksOutTheLevelSchemesButNotTheMap) {
    colors->SwitchColor(0);
    setLevel(30);
    player.SpeedUp = 1;
    colors->SwitchColor(8);
    ASSERT_TRUE(colors->SnailColor);
    EXPECT_FLOAT_EQ(animCam->speed(), 1);
    for (int scheme = 0; scheme <= 7; ++scheme) {
        SCOPED_TRACE(scheme);
        colors->SwitchColor(scheme);
        expectPainted(8, 0);
        EXPECT_FALSE(bgNormal->activeSelf());
        // Level 30 has a row in several tables, such as 4.35 for scheme 0, so a speed of 1 shows
        // that the lock also stops the speed lookup.
        EXPECT_FLOAT_EQ(player.SpeedUp, 1);
        EXPECT_FALSE(colors->GiamToc);
    }
    colors->SwitchColor(9);
    expectPainted(9, 1);
    EXPECT_TRUE(bgNormal->activeSelf());
    EXPECT_FALSE(bgSnail->activeSelf());
    // The map scheme paints over the snail colours without ending the snail state, so the flag
    // stays set.
    EXPECT_TRUE(colors->SnailColor);
}

TEST_F(ChangeColorCameraTest, WithoutRenderersOrWithMissingEntriesTheSchemeStops) {
    // No polygons under the camera: no effect at all.
    std::vector<Ref<SpriteRenderer>> saved = colors->sprites;
    // Scheme 7 is used because it would normally set GiamToc; the flag staying false shows that
    // the switch stopped before reaching it.
    colors->sprites.clear();
    colors->SwitchColor(7);
    EXPECT_FALSE(colors->GiamToc);
    colors->sprites = saved;

    // Too few colours: nothing is painted and no speed is set; the log says why.
    setLevel(30);
    player.SpeedUp = 1;
    colors->SwitchColor(0);
    // Leaves the indices 0 to 2, so scheme 5 asks for a colour that is not there. Its own speed at
    // level 30 would be 4.2; finding 4.35 proves that nothing after the failed lookup ran.
    colors->color.resize(3);
    colors->SwitchColor(5);
    expectPainted(0, 0);
    EXPECT_FLOAT_EQ(player.SpeedUp, 4.35f);  // from scheme 0 at level index 30
    EXPECT_TRUE(log().contains("no colour 5"));

    // Too few polygons: the colours change, the polygon, flags and speeds do not.
    colors->daGiac.resize(2);
    // Scheme 2 would normally clear this flag and set a speed of 4.4 at level 30. Both keeping
    // their values shows that the missing polygon stops the scheme after the colours are painted.
    colors->mauTimSpeed = true;
    player.SpeedUp = 1;
    colors->SwitchColor(2);
    EXPECT_EQ(panelImage->color, colors->color[2]);
    for (SpriteRenderer* r : polygons) EXPECT_EQ(r->sprite(), polygon(0));
    EXPECT_TRUE(colors->mauTimSpeed);
    EXPECT_FLOAT_EQ(player.SpeedUp, 1);
    EXPECT_TRUE(log().contains("no polygon 2"));

    // A missing panel is reported, not a crash.
    engine.scene().destroy(panel);
    // The frame lets the destruction take effect before the next switch looks for the panel.
    frames(1);
    colors->SwitchColor(1);
    EXPECT_TRUE(log().contains("panelColorOver"));
}

// The difficulty curve: every band boundary of every table.
TEST_F(ChangeColorCameraTest, SpeedByLevelFollowsTheTablesInTheirTestOrder) {
    struct Case {
        int scheme;
        int level;
        // An empty value means that the row must leave this setting as it was, not that it is set
        // to zero.
        std::optional<float> speed, anim, cam;
        std::optional<bool> change;
        std::optional<float> smoothing;
    };
    const auto none = std::nullopt;
    const Case cases[] = {
        // Table A (green).
        {0, 1, none, none, none, none, none},
        {0, 2, 3.5f, 1.22f, none, false, none},
        {0, 3, none, none, none, none, none},
        {0, 8, none, none, none, none, none},
        {0, 9, 3.7f, 1.3f, none, false, none},
        {0, 15, 3.7f, 1.3f, none, false, none},
        {0, 16, 4.1f, 1.4f, none, true, 18.0f},
        {0, 22, 4.1f, 1.4f, none, true, 18.0f},
        {0, 23, 4.35f, 1.9f, none, true, 14.0f},
        {0, 143, 4.35f, 1.9f, none, true, 14.0f},
        // Table B (orange).
        {1, 2, none, none, none, none, none},
        {1, 3, 3.2f, 1.14f, none, false, none},
        {1, 4, none, none, none, none, none},
        {1, 9, none, none, none, none, none},
        {1, 10, 3.7f, 1.3f, 1.0f, false, none},
        {1, 16, 3.7f, 1.3f, 1.0f, false, none},
        {1, 17, 4.1f, 1.6f, 1.2f, true, none},
        {1, 38, 4.1f, 1.6f, 1.2f, true, none},
        {1, 39, 4.5f, 1.88f, 1.2f, true, none},
        // Table C (CamSam): the 18 row is always overwritten by the 16 row.
        {2, 10, none, none, none, none, none},
        {2, 11, 3.6f, 1.32f, 0.8f, none, none},
        {2, 15, 3.6f, 1.32f, 0.8f, none, none},
        {2, 16, 4.1f, 1.5f, 1.2f, true, none},
        {2, 17, 4.1f, 1.5f, 1.2f, true, none},
        {2, 18, 4.1f, 1.5f, 1.2f, true, none},
        {2, 25, 4.1f, 1.5f, 1.2f, true, none},
        {2, 26, 4.4f, 1.55f, 1.2f, true, none},
        {2, 39, 4.4f, 1.55f, 1.2f, true, none},
        {2, 40, 4.5f, 1.88f, 1.2f, true, none},
        {2, 54, 4.5f, 1.88f, 1.2f, true, none},
        {2, 55, 5.0f, 2.1f, 1.41f, true, none},
        {2, 99, 5.0f, 2.1f, 1.41f, true, none},
        {2, 100, 5.0f, 2.55f, 1.41f, true, none},
        // Table D (PinkBlur).
        {3, 3, none, none, none, none, none},
        {3, 4, 3.5f, 1.35f, none, false, none},
        {3, 5, none, none, none, none, none},
        {3, 11, none, none, none, none, none},
        {3, 12, 4.0f, 1.55f, 0.9f, false, none},
        {3, 18, 4.0f, 1.55f, 0.9f, false, none},
        {3, 19, 4.5f, 1.82f, 1.23f, true, none},
        {3, 39, 4.5f, 1.82f, 1.23f, true, none},
        {3, 40, 5.0f, 2.0f, 1.41f, true, none},
        {3, 64, 5.0f, 2.0f, 1.41f, true, none},
        {3, 65, 5.3f, 2.11f, 1.48f, true, none},
        // Violet: the purple speed mode runs at 2.6 everywhere.
        {4, 0, 2.6f, none, none, none, none},
        {4, 100, 2.6f, none, none, none, none},
        // Table E (BlueBlur).
        {5, 0, none, none, none, none, none},
        {5, 1, 3.0f, 1.1f, none, false, none},
        {5, 2, none, none, none, none, none},
        {5, 6, none, none, none, none, none},
        {5, 7, 3.2f, 1.0f, none, false, none},
        {5, 8, none, none, none, none, none},
        {5, 13, none, none, none, none, none},
        {5, 14, 3.5f, 1.1f, 0.9f, false, none},
        {5, 20, 3.5f, 1.1f, 0.9f, false, none},
        {5, 21, 4.2f, 1.5f, 1.2f, true, none},
        {5, 39, 4.2f, 1.5f, 1.2f, true, none},
        {5, 40, 4.5f, 1.86f, 1.3f, true, none},
        {5, 64, 4.5f, 1.86f, 1.3f, true, none},
        {5, 65, 5.3f, 2.11f, 1.48f, true, none},
        // Table F (Blue).
        {6, 7, none, none, none, none, none},
        {6, 8, 2.9f, 1.2f, 1.0f, false, none},
        {6, 21, 2.9f, 1.2f, 1.0f, false, none},
        {6, 22, 4.5f, 1.82f, 1.18f, true, none},
        {6, 39, 4.5f, 1.82f, 1.18f, true, none},
        {6, 40, 5.0f, 2.0f, 1.41f, true, none},
        {6, 64, 5.0f, 2.0f, 1.41f, true, none},
        {6, 65, 5.15f, 2.2f, 1.5f, true, none},
    };
    // None of these values appears in the tables, so an untouched setting can be told from a
    // written one. Scheme 0 at level 3 expects 9.5 to remain, while at level 2 it expects 3.5.
    constexpr float kSpeed = 9.5f, kAnim = 0.25f, kCam = 0.75f, kSmoothing = 7;
    for (const Case& c : cases) {
        // Both starting states are needed: a row that sets Change to false looks the same as one
        // that leaves it alone when the flag was already false.
        for (const bool changeBefore : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "scheme " << c.scheme << " level " << c.level << " Change " << changeBefore);
            player.SpeedUp = kSpeed;
            player.Anim->setSpeed(kAnim);
            player.Anim->setBool("Change", changeBefore);
            animCam->setSpeed(kCam);
            follow->smoothing = kSmoothing;
            setLevel(c.level);  // read again at every switch
            // No frame runs between the switch and the checks, so the values are those of the
            // table, before any per-frame effect such as the purple mode can alter them.
            colors->SwitchColor(c.scheme);
            EXPECT_FLOAT_EQ(player.SpeedUp, c.speed.value_or(kSpeed));
            EXPECT_FLOAT_EQ(player.Anim->speed(), c.anim.value_or(kAnim));
            EXPECT_FLOAT_EQ(animCam->speed(), c.cam.value_or(kCam));
            EXPECT_EQ(player.Anim->getBool("Change"), c.change.value_or(changeBefore));
            EXPECT_FLOAT_EQ(follow->smoothing, c.smoothing.value_or(kSmoothing));
        }
    }
}

TEST_F(ChangeColorCameraTest, SpeedTablesNeedALiveCharacterWithItsController) {
    setLevel(30);
    // Without the animator the whole speed row is skipped, SpeedUp included, although that field
    // belongs to the controller itself. Painting does not depend on it.
    player.Anim = nullptr;
    player.SpeedUp = 1;
    colors->SwitchColor(0);
    EXPECT_FLOAT_EQ(player.SpeedUp, 1);
    expectPainted(0, 0);

    engine.scene().destroy(&player.object());
    frames(1);
    colors->SwitchColor(2);  // nothing to speed up; the colours still change
    expectPainted(2, 2);
}

// Each zoom eases from where the view is by a factor that grows to 1; from then on it pins its target.
TEST_F(ChangeColorCameraTest, EntryZoomSettlesOnItsSizeAfterOneSecond) {
    camera->setSize(10);
    colors->zoomIn = true;
    colors->transition = false;
    frames(1);
    // After one frame the factor is 1/60, so the size goes from 10 to about 9.905.
    EXPECT_FLOAT_EQ(camera->size(), 10 + (4.32f - 10) / 60);
    EXPECT_FLOAT_EQ(colors->elapsed, 0.01f);
    EXPECT_FLOAT_EQ(colors->ZoomIn1, 10);
    EXPECT_FLOAT_EQ(colors->ZoomIn2, 4.32f);
    int count = 1;
    // The limit keeps a zoom that never finishes from hanging the test. Adding up sixtieths in
    // floating point may fall just short of 1, so 61 frames are accepted as well as 60.
    while (colors->timeZoomIn < 1 && count < 80) {
        frames(1);
        ++count;
    }
    EXPECT_GE(count, 60);
    EXPECT_LE(count, 61);
    EXPECT_EQ(camera->size(), 4.32f);
    camera->setSize(8);
    frames(1);
    EXPECT_EQ(camera->size(), 4.32f);  // keeps pinning while the flag is set
}

// The game-over zoom continues from the 0.01 the entry zoom left in elapsed. With a duration of 2
// s each frame adds 1/120: after 118 frames the factor is about 0.993, after 119 about 1.002, and
// the size is pinned.
TEST_F(ChangeColorCameraTest, GameOverZoomTakesNinetyNinePercentOfItsDurationAfterAnEntry) {
    colors->duration = 2;
    colors->zoomIn = true;
    frames(1);  // the entry zoom leaves elapsed at 0.01
    colors->transition = true;
    const float start = camera->size();
    frames(1);
    EXPECT_FLOAT_EQ(colors->Zoom1, start);
    EXPECT_FLOAT_EQ(camera->size(), start + (5.5f - start) * (0.01f + 1 / 120.0f));
    // Starting the game-over zoom also ends the entry zoom and clears its timer, so the two do not
    // pull at the camera together.
    EXPECT_FALSE(colors->zoomIn);
    EXPECT_FLOAT_EQ(colors->timeZoomIn, 0);
    frames(117);  // 118 frames; 0.99 * 2 s is 118.8 frames
    EXPECT_LT(colors->elapsed, 1);
    frames(1);
    EXPECT_GE(colors->elapsed, 1);
    EXPECT_EQ(camera->size(), 5.5f);

    // A zero duration is finished at once rather than dividing by zero.
    colors->duration = 0;
    colors->Zoom2 = 7;
    frames(1);
    EXPECT_EQ(camera->size(), 7.0f);
}

TEST_F(ChangeColorCameraTest, MapZoomsOutToEighteenAndBackToTen) {
    SceneObject& scaled = engine.scene().create("ScaleObj");
    SceneObject& snail = engine.scene().create("ScaleSnail");
    colors->scaleObj = &scaled;
    colors->scaleSnail = &snail;
    // The scales use elapsed as their factor, whatever the zoom's own timer says. At 0.5 scaleObj
    // goes from 1 towards 4 and reaches 2.5; scaleSnail then starts from that 2.5 and reaches
    // 3.25.
    colors->elapsed = 0.5f;
    colors->isZoomOut = true;
    frames(1);
    EXPECT_FLOAT_EQ(camera->size(), 4.32f + (18 - 4.32f) / 120);
    EXPECT_EQ(scaled.transform().localScale(), (Vec3{2.5f, 2.5f, 1}));
    EXPECT_EQ(snail.transform().localScale(), (Vec3{3.25f, 3.25f, 1}));  // halfway from the new scaleObj
    colors->elapsed = 1;  // after a full game-over zoom the scales jump to their targets
    frames(1);
    EXPECT_EQ(scaled.transform().localScale(), (Vec3{4, 4, 1}));
    EXPECT_EQ(snail.transform().localScale(), (Vec3{4, 4, 1}));
    // Starts at 2 because two frames of the zoom have already run above.
    int zoomFrames = 2;
    for (; colors->timeMapout < 1 && zoomFrames < 200; ++zoomFrames) frames(1);
    EXPECT_GE(zoomFrames, 120);  // two seconds at 60 frames a second
    EXPECT_LE(zoomFrames, 121);
    EXPECT_EQ(camera->size(), 18.0f);

    colors->isZoomOut = false;
    camera->setSize(4.32f);  // wherever the view was, the zoom in starts from 18
    colors->isZoomIn = true;
    frames(1);
    // The first step covers 1/18 of the way from 18 to 10, which makes the zoom 0.3 s long. The
    // scales need no easing and are back at 1 in the same frame.
    EXPECT_NEAR(camera->size(), 18 - 8 / 18.0f, 1e-4);
    EXPECT_EQ(scaled.transform().localScale(), (Vec3{1, 1, 1}));
    frames(16);  // 17 frames: 0.283 s
    EXPECT_GT(camera->size(), 10);
    // Eighteen frames are exactly 0.3 s, where rounding could leave the factor just below 1, so
    // the pinned size is checked after the nineteenth.
    frames(2);
    EXPECT_EQ(camera->size(), 10.0f);
}

TEST_F(ChangeColorCameraTest, PurpleModeDrivesTheCameraAnimationAndWidensTheView) {
    setLevel(0);
    colors->SwitchColor(4);
    ASSERT_TRUE(colors->mauTimSpeed);
    // Cleared so that the check below proves the purple mode sets it by itself.
    player.Anim->setBool("Change", false);
    const float start = camera->size();
    frames(3);
    // The expected rise of 2 per second covers two of the three frames.
    EXPECT_NEAR(animCam->speed(), 1 + 2 * (2 / 60.0f), 1e-5);  // about 1.067 at 60 frames a second
    EXPECT_TRUE(player.Anim->getBool("Change"));
    EXPECT_GT(camera->size(), start);
    EXPECT_LT(camera->size(), 6);

    // The snail colouring ends the purple mode and heads for 5.5.
    colors->SwitchColor(8);
    // Scheme 8 clears the flag itself, so it is set again by hand to see the next frame end the
    // mode because of the snail colouring.
    colors->mauTimSpeed = true;
    frames(1);
    EXPECT_FALSE(colors->mauTimSpeed);
    // The view only approaches 5.5, so the test waits ten seconds and allows a small difference.
    frames(600);
    EXPECT_NEAR(camera->size(), 5.5f, 1e-3);
}

TEST_F(ChangeColorCameraTest, SlowDownBringsTheSpeedToTwoPointSixInFortyEightFrames) {
    player.SpeedUp = 4.1f;
    colors->SwitchColor(7);
    ASSERT_TRUE(colors->GiamToc);
    frames(47);
    EXPECT_GT(player.SpeedUp - 2.6f, 0.01f);
    frames(1);
    EXPECT_LT(player.SpeedUp - 2.6f, 0.01f);
    EXPECT_GT(player.SpeedUp, 2.6f);
}

}  // namespace
}  // namespace engine::test
