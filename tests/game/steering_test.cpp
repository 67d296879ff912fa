// Running, the look-ahead line, taps on arrow, jump and ground tiles, and the slide to the centre line.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/player_test_support.hpp"

namespace engine::test {
namespace {

// How far `angle` is turned counter-clockwise past `base`, in (-180, 180].
float turnedPast(float angle, float base) {
    // Adding 540 keeps the fmod operand positive for negative differences, and taking off 180
    // centres the result on zero. From base 0, an angle of 359 gives 899, then 179, then -1, so a
    // small clockwise turn reads as -1 and not as 359.
    float d = std::fmod(angle - base + 540.0f, 360.0f) - 180.0f;
    return d;
}

struct TurnCase {
    float tileAngle;
    bool isClick;
    Vec2 velocity;  // in units of SpeedUp
    float facing;
};

class TurnTest : public PlayerTest, public ::testing::WithParamInterface<TurnCase> {};

// One tap on an arrow tile, checked for direction, body angle, score, sound and whether the tile
// stays. The isClick flag decides only the last: when it is set the tapped arrow is hidden,
// otherwise it stays active.
TEST_P(TurnTest, ArrowTapTurnsByTheTileAngleAndScores) {
    const TurnCase c = GetParam();
    SceneObject& arrow = tile("Arrow", {0, 1}, "Number", "Untagged", c.tileAngle);
    PlayerController& player = spawn();
    player.isClick = c.isClick;
    frames(1);
    // Start ran: the look-ahead already met the arrow and turned it green.
    EXPECT_EQ(arrow.getComponent<SpriteRenderer>()->sprite(), player.GreenArrow);
    // Without this check the comparison above would also pass if both sprites were null.
    ASSERT_NE(player.GreenArrow, nullptr);
    EXPECT_EQ(player.isClick, c.isClick);

    tap();
    frames(1);
    const Vec2 v = player._rb->velocity();
    EXPECT_NEAR(v.x, c.velocity.x * 2.9f, 1e-4);
    EXPECT_NEAR(v.y, c.velocity.y * 2.9f, 1e-4);
    // The stored rotation is exact; the body stands a little counter-clockwise of it.
    EXPECT_NEAR(turnedPast(player.rotation.eulerZ(), c.facing), 0, 1e-3);
    // The lean is measured against the run direction, so the same bounds serve every row; running
    // straight up it is about 1.91 degrees.
    const float past = turnedPast(player.transform().eulerZ(), c.facing);
    EXPECT_GT(past, 0.5f);
    EXPECT_LT(past, 2.5f);
    EXPECT_EQ(score->_score, 40);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Click@70"});
    EXPECT_EQ(arrow.activeSelf(), !c.isClick);
}

// Angles count counter-clockwise from straight up: 90 runs left at (-2.9, 0) and 270 runs right at
// (2.9, 0).
INSTANTIATE_TEST_SUITE_P(Angles, TurnTest,
                         ::testing::Values(TurnCase{0, false, {0, 1}, 0}, TurnCase{90, false, {-1, 0}, 90},
                                           TurnCase{270, true, {1, 0}, 270},
                                           // Not a direction: scores and clicks, keeps running up.
                                           TurnCase{180, false, {0, 1}, 0}));

TEST_F(PlayerTest, RunsUpFromTheFirstFrameAndAChangedSpeedWaitsForTheNextTurn) {
    PlayerController& player = spawn();
    frames(1);
    EXPECT_NEAR(player._rb->velocity().y, 2.9f, 1e-5);
    EXPECT_NEAR(turnedPast(player.transform().eulerZ(), 0), 1.91f, 0.02f);
    // The new speed is not picked up by running on, nor by MoveUp with JumpUp, which keeps 2.9.
    // Only the turn to the left applies it, giving -5 along x.
    player.SpeedUp = 5;
    frames(3);
    EXPECT_NEAR(player._rb->velocity().y, 2.9f, 1e-5);
    player.MoveUp(PlayerController::Direct::JumpUp);
    EXPECT_NEAR(player._rb->velocity().y, 2.9f, 1e-5);
    player.MoveUp(PlayerController::Direct::Left);
    EXPECT_NEAR(player._rb->velocity().x, -5.0f, 1e-5);
}

// Each tap in turn: 'G' over ground, 'A' over a 180-degree arrow (scores, does not turn).
struct TapCase {
    std::string taps;
    std::vector<int> scores;  // the score after each tap
};

class GroundTapTest : public PlayerTest, public ::testing::WithParamInterface<TapCase> {};

// A ground tap sets ClickAddScore to 0, and the next arrow tap then scores nothing but restores
// it. "GAA" therefore reads 0, 0, 40. A second ground tap in a row adds no further penalty: "GGAA"
// still loses just one arrow.
TEST_P(GroundTapTest, AGroundTapCostsTheNextArrowItsPoints) {
    SceneObject& ground = tile("Ground", {0, 1}, "Ground");
    SceneObject& arrow = tile("Arrow", {0, 1}, "Number", "Untagged", 180);
    PlayerController& player = spawn();
    frames(1);
    std::vector<int> scores;
    for (char t : GetParam().taps) {
        // Both tiles lie on the same spot, so exactly one is active for each tap and the letter
        // alone decides what is hit.
        ground.setActive(t == 'G');
        arrow.setActive(t == 'A');
        tap();
        frames(1);
        scores.push_back(score->_score);
    }
    EXPECT_EQ(scores, GetParam().scores);
    EXPECT_NEAR(player._rb->velocity().y, 2.9f, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Sequences, GroundTapTest,
                         ::testing::Values(TapCase{"AA", {40, 80}}, TapCase{"GAA", {0, 0, 40}},
                                           TapCase{"GGAA", {0, 0, 0, 40}}, TapCase{"AGA", {40, 40, 40}}));

TEST_F(PlayerTest, ATapOverNothingChangesNothing) {
    SceneObject& ground = tile("Ground", {0, 1}, "Ground");
    PlayerController& player = spawn();
    frames(1);
    tap();
    frames(1);
    // The ground tap brings the value to 0 first, so that an empty tap which wrongly restored it,
    // as an arrow tap does, would show.
    ASSERT_EQ(player.ClickAddScore, 0);
    ground.setActive(false);
    tap();
    frames(1);
    EXPECT_EQ(player.ClickAddScore, 0);
    EXPECT_EQ(score->_score, 0);
}

TEST_F(PlayerTest, ArrowTapPlaysTheRunStateBySpeed) {
    struct Case {
        float speed;
        const char* state;
    };
    // The two speeds sit on either side of the limit: exactly 4 still plays Run, and anything
    // faster tried here plays RunFast.
    for (const Case c : {Case{4.0f, "Run"}, Case{4.1f, "RunFast"}}) {
        SCOPED_TRACE(c.speed);
        SceneObject& arrow = tile("Arrow", {0, 1}, "Number", "Untagged", 180);
        PlayerController& player = spawn();
        player.SpeedUp = c.speed;
        frames(1);
        ASSERT_EQ(player.Anim->currentStateName(), "Idle");
        tap();
        frames(1);
        EXPECT_EQ(player.Anim->currentStateName(), c.state);
        engine.scene().destroy(&player.object());
        engine.scene().destroy(&arrow);
        frames(1);
    }
}

TEST_F(PlayerTest, JumpTapHidesTheTileStartsAJumpAndCollectsAnAirDiamondOnce) {
    SceneObject& jumpTile = tile("JumpTile", {0, 1}, "Jump", "Jump");
    // Ground under the whole jump: the diamond line looks past it.
    for (int y = 2; y <= 4; ++y) tile("Ground", {0, static_cast<float>(y)}, "Ground");
    SceneObject& diamond = tile("Diamond", {0, 2.6f});
    PlayerController& player = spawn();
    frames(1);
    // Starting from 2 of 12 makes the one diamond read as 3/12, which shows that the count is
    // carried on and not restarted.
    player.CountItems = 12;
    player.CountItemsEated = 2;
    // Both flags are raised by hand so that the checks below prove the jump tap lowers them.
    rotation->rayShoot = true;
    rotation->rayShootNguoc = true;

    tap();
    frames(1);
    EXPECT_FALSE(jumpTile.activeSelf());
    EXPECT_FALSE(rotation->rayShoot);
    EXPECT_FALSE(rotation->rayShootNguoc);
    EXPECT_FALSE(player.IsJump);
    ASSERT_GE(player._randomFly, 1);
    ASSERT_LE(player._randomFly, 4);
    // The variant is drawn at random from 1 to 4, so the expected clip and state tag are built
    // from the drawn number.
    const std::string clip = "Jump" + std::to_string(player._randomFly);
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{clip + "@100"});

    // The animator enters the flight state one frame after the tap has been handled, and the box
    // is solid from then on.
    frames(1);
    const std::string flyTag = "Fly" + std::to_string(player._randomFly);
    ASSERT_EQ(player.Anim->currentStateTag(), flyTag);
    EXPECT_FALSE(player._box->isTrigger()) << "solid in flight";

    const int seen = framesUntil([&] { return !diamond.activeSelf(); }, 20);
    ASSERT_GT(seen, 0) << "the diamond line never met the diamond";
    EXPECT_EQ(player.CountItemsEated, 3);
    EXPECT_EQ(score->_score, 10);
    EXPECT_EQ(score->diamondText->text(), "<size=20>Diamond</size>\n3/12");
    // Ten more frames with the character still near the diamond's place must not count or score it
    // again.
    frames(10);
    EXPECT_EQ(player.CountItemsEated, 3);
    EXPECT_EQ(score->_score, 10);

    // Landing is seen by the animator leaving the flight tag; the box gets one more frame to
    // become a trigger again.
    framesUntil([&] { return player.Anim->currentStateTag() != flyTag; }, 60);
    frames(1);
    EXPECT_TRUE(player._box->isTrigger()) << "a trigger again after landing";
}

TEST_F(PlayerTest, EveryJumpVariantUsesItsTriggerAndSound) {
    // Five slots let variants 1 to 4 index the list directly; slot 0 stays unused.
    std::vector<int> seen(5, 0);
    // Sixteen rounds would give each of the four variants four draws on average if the draw is
    // even, which makes a missing one unlikely. Each round builds and removes its own tile and
    // character.
    for (int round = 0; round < 16; ++round) {
        SceneObject& jumpTile = tile("JumpTile", {0, 1}, "Jump", "Jump");
        PlayerController& player = spawn();
        frames(1);
        // Clearing the record just before the tap leaves only this round's jump sound to compare.
        audio(engine).silent()->clearRecord();
        tap();
        frames(2);
        const int v = player._randomFly;
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 4);
        ++seen[v];
        EXPECT_EQ(player.Anim->currentStateName(), "Fly" + std::to_string(v));
        EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Jump" + std::to_string(v) + "@100"});
        engine.scene().destroy(&player.object());
        engine.scene().destroy(&jumpTile);
        frames(1);
    }
    for (int v = 1; v <= 4; ++v) EXPECT_GT(seen[v], 0) << "variant " << v << " never drawn";
}

TEST_F(PlayerTest, AJumpCarriesTheCharacterOverAHazardThatKillsOnFoot) {
    for (const bool jumps : {true, false}) {
        SCOPED_TRACE(jumps ? "jumping" : "running");
        SceneObject& jumpTile = tile("JumpTile", {0, 1}, "Jump", "Jump");
        SceneObject& hazard = tile("Dead", {0, 0.8f}, "Default", "Untagged", 0, false);
        // Centred on 0.8 and 0.4 high, the hazard spans y 0.6 to 1.0 on the character's line, so a
        // runner cannot pass beside it.
        hazard.getComponent<BoxCollider>()->setSize({1, 0.4f});
        // A Ref and not a plain reference, because the running character is destroyed during the
        // 45 frames. The Ref then tests false, which is what the check and the clean-up below rely
        // on.
        Ref<PlayerController> player = &spawn();
        frames(1);
        if (jumps) tap();
        frames(45);
        EXPECT_EQ(static_cast<bool>(player), jumps);
        if (player) engine.scene().destroy(&player->object());
        engine.scene().destroy(&jumpTile);
        engine.scene().destroy(&hazard);
        frames(1);
    }
}

TEST_F(PlayerTest, ATileWithoutASpriteRendererIgnoresTaps) {
    SceneObject& bare = engine.scene().create("Bare");
    bare.transform().setPosition({0, 1});
    bare.setLayer("Number");
    // Turned by 90 degrees, the tile would send the character left if the tap were accepted; an
    // unchanged upward speed proves that it was not.
    bare.transform().setRotation(Quat::fromEulerZ(90));
    bare.addComponent<BoxCollider>().setTrigger(true);
    PlayerController& player = spawn();
    frames(1);
    tap();
    frames(1);
    EXPECT_NEAR(player._rb->velocity().y, 2.9f, 1e-5);
    EXPECT_EQ(score->_score, 0);
    EXPECT_TRUE(log().contains("has no SpriteRenderer"));
}

TEST_F(PlayerTest, MoveCenterSlidesOntoTheCentreLineInAboutThirtyFrames) {
    // Only the target's x of 0.5 matters for the slide. Its y of 100 keeps the tile itself far out
    // of the character's reach.
    SceneObject& target = tile("Centre", {0.5f, 100});
    PlayerController& player = spawn();
    frames(1);
    // The target and the flag are set by hand to start the slide, and the flag dropping again
    // marks its end.
    player._boxMoveMid = target.getComponent<Collider>();
    player.isMoveCenter = true;
    const int n = framesUntil([&] { return !player.isMoveCenter; }, 60);
    EXPECT_GE(n, 29);
    EXPECT_LE(n, 31);
    EXPECT_NEAR(player.transform().position().x, 0.5f, 0.01f);
    EXPECT_NEAR(player._rb->velocity().y, 2.9f, 1e-5) << "the run goes on under the slide";
}

}  // namespace
}  // namespace engine::test
