// What the character does on touching and leaving the level's objects.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rules/progress.hpp"
#include "support/player_test_support.hpp"

namespace engine::test {
namespace {

// Two rounds, because the outcome for CheckRandom depends on the saved check value: 1 leaves it
// false, 2 turns it on. It is cleared before each round, so a true can only come from the death.
TEST_F(PlayerTest, DeathBooksTheRunAndRemovesTheCharacter) {
    for (const int check : {1, 2}) {
        SCOPED_TRACE(check);
        engine.settings().setInt(progress::kCheck, check);
        characters->CheckRandom = false;
        SceneObject& hazard = tile("Dead", {0, 1}, "Default", "Untagged", 0, false);
        // Held by Ref because the character is destroyed during the test: the Ref then turns
        // empty, which is what the wait below looks for.
        Ref<PlayerController> player = &spawn();
        frames(1);
        // From here on, every value differs from what the death should leave, so each reset shows
        // up in the checks.
        score->_score = 70;
        player->CountItemsEated = 3;
        rotation->isZoomin = rotation->isZoomOut = rotation->rayShoot = rotation->rayShootNguoc = true;
        rotation->state = 2;
        colors->SnailColor = colors->zoomIn = true;
        // Sounds from before the contact must not count, since exactly one is expected later.
        audio(engine).silent()->clearRecord();

        // Seen in the death frame, before the in-level manager acts on its flag.
        bool sawDeath = false;
        bool kinematic = false, deadFlag = false;
        Vec3 savedAt;
        // Runs during the frames and catches the one in which destruction is requested but the
        // object still exists. The character's fields have to be copied here, as they are gone
        // once the wait ends.
        probe->each = [&] {
            if (player && player->object().destroyRequested() && !sawDeath) {
                sawDeath = true;
                kinematic = player->_rb->isKinematic();
                deadFlag = game->isDead;
                savedAt = player->posSaveLevel;
                EXPECT_EQ(player->CountItemsEated, 0);
            }
        };
        // Contact is expected after about 0.25 units, which at a speed of 2.9 takes some 5 frames,
        // so 60 is ample.
        const int n = framesUntil([&] { return !player; }, 60);
        // The callback captures this round's locals by reference, so it is removed before they go
        // out of scope, and before the fatal check that could leave the test early.
        probe->each = nullptr;
        ASSERT_GT(n, 0) << "the hazard did not kill";
        EXPECT_TRUE(sawDeath);
        EXPECT_TRUE(kinematic);
        EXPECT_TRUE(deadFlag);
        // One frame moves the character by 2.9 / 60, about 0.05 units, so the tolerance allows for
        // two frames.
        EXPECT_NEAR(savedAt.y, 0.25f, 0.1f) << "where the box met the hazard";
        EXPECT_EQ(game->deathMarkerPosition(), savedAt);
        EXPECT_EQ(score->_score, 0);
        EXPECT_FALSE(rotation->isZoomin || rotation->isZoomOut || rotation->rayShoot ||
                     rotation->rayShootNguoc);
        EXPECT_EQ(rotation->state, 0);
        EXPECT_FALSE(colors->SnailColor);
        EXPECT_FALSE(colors->zoomIn);
        EXPECT_EQ(characters->CheckRandom, check > 1);
        const auto sounds = soundsPlayed();
        ASSERT_EQ(sounds.size(), 1u);
        // Either of two death sounds may be picked, so both names are accepted, but only one may
        // have played.
        EXPECT_TRUE(sounds[0] == "Dead1@100" || sounds[0] == "Dead2@100") << sounds[0];
        EXPECT_EQ(PlayerController::_instance.get(), nullptr);
        // The next round places its own hazard on the same spot.
        engine.scene().destroy(&hazard);
        frames(1);
    }
}

// Pins the order of the death steps: the camera colouring is reset before the score manager is
// needed, while freezing the body and removing the character come after it and must not happen.
TEST_F(PlayerTest, DeathWithoutAScoreManagerStopsBeforeTheScoreAndKeepsTheCharacter) {
    engine.scene().destroy(&score->object());
    frames(1);
    tile("Dead", {0, 1}, "Default", "Untagged", 0, false);
    Ref<PlayerController> player = &spawn();
    colors->SnailColor = true;
    // Twenty frames cover almost a full unit, well past the contact at 0.25, so the death has
    // certainly been tried.
    frames(20);
    ASSERT_TRUE(player);
    EXPECT_FALSE(colors->SnailColor) << "the steps before the missing manager keep their effect";
    EXPECT_FALSE(player->_rb->isKinematic());
    EXPECT_TRUE(log().contains("death stopped: no ScoreManager"));
}

TEST_F(PlayerTest, ADiamondOnThePathIsPickedUp) {
    SceneObject& diamond = tile("Diamond", {0, 1});
    PlayerController& player = spawn();
    frames(1);
    // The total the text shows after the slash. Picking up one diamond then gives "1/5" and 10
    // points.
    player.CountItems = 5;
    framesUntil([&] { return !diamond.activeSelf(); }, 30);
    EXPECT_FALSE(diamond.activeSelf());
    EXPECT_EQ(player.CountItemsEated, 1);
    EXPECT_EQ(score->_score, 10);
    EXPECT_EQ(score->diamondText->text(), "<size=20>Diamond</size>\n1/5");
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Diamond@100"});
}

// Touching the start piece books level 3 as the highest (2 becomes 3), names it for the retry and
// takes over its diamond count. Leaving the piece then stores where a retry begins.
TEST_F(PlayerTest, StartPieceBooksTheLevelAndLeavingItStoresTheRetryPlace) {
    SettingsStore& settings = engine.settings();
    settings.setInt(progress::kValuePlayLevel, 2);
    settings.setInt(progress::kValueMaxLevel, 2);
    // A record of one diamond from another level, which must not leak into this level's "0/4".
    settings.setInt(progress::itemsCountLevel(2), 1);
    SceneObject* level = engine.instantiate(engine.resources().loadTemplate("Prefabs/TestLevel"), {0, 0});
    ASSERT_NE(level, nullptr);
    level->setName("Level3");
    PlayerController& player = spawn({0, 0});
    // A wrong total, to show that the start piece replaces it with the level's own 4.
    player.CountItems = 9;
    // A marker no piece of this level sits on: the wait below ends as soon as x is no longer 9.
    ui->pos = {9, 9};
    frames(2);
    EXPECT_EQ(settings.getInt(progress::kValueMaxLevel), 3);
    EXPECT_EQ(score->diamondText->text(), "<size=20>Diamond</size>\n0/4") << "this level's, none taken yet";
    EXPECT_EQ(game->levelToLoadAgain, "Level3");
    EXPECT_EQ(player.CountItems, 4);
    EXPECT_TRUE(characters->unlock);

    rotation->isZoomOut = true;
    const Bounds piece = level->find("Pieces/Start")->getComponent<Collider>()->bounds();
    ASSERT_GT(framesUntil([&] { return ui->pos.x != 9; }, 60), 0);
    EXPECT_NEAR(ui->pos.x, piece.center.x, 1e-5);
    // The retry place is half a unit below the middle of the piece, on its centre line.
    EXPECT_NEAR(ui->pos.y, piece.center.y - 0.5f, 1e-5);
    EXPECT_FALSE(rotation->isZoomOut);
}

// Without a "Diamond" child the start stops halfway: the level name for the retry is already
// stored, but the total stays at 9 and the character choice is not unlocked.
TEST_F(PlayerTest, AStartPieceWithoutDiamondsStopsBeforeCountingThem) {
    SceneObject* level =
        engine.instantiate(engine.resources().loadTemplate("Prefabs/TestLevelNoDiamonds"), {0, 0});
    ASSERT_NE(level, nullptr);
    PlayerController& player = spawn({0, 0});
    player.CountItems = 9;
    frames(2);
    EXPECT_EQ(player.CountItems, 9);
    EXPECT_FALSE(characters->unlock);
    EXPECT_EQ(game->levelToLoadAgain, level->name()) << "the steps before still happened";
    EXPECT_TRUE(log().contains("has no child 'Diamond'"));
}

// A finish two levels below a level root, with the character placed just below it.
class FinishTest : public PlayerTest {
  protected:
    SceneObject& makeFinish() {
        SceneObject& root = engine.scene().create("Level5");
        SceneObject& pieces = engine.scene().create("Pieces", &root);
        return tile("VeDich", {0, 1}, "Default", "Untagged", 0, true, &pieces);
    }
    /// One finish of level 5 with `taken` of `total` diamonds; the saved highest level is `maxLevel`.
    PlayerController& finishLevel5(int taken, int total, int maxLevel) {
        // The saved play level starts one below the finished level; finishing moves it from 4 to
        // 5.
        engine.settings().setInt(progress::kValuePlayLevel, 4);
        engine.settings().setInt(progress::kValueMaxLevel, maxLevel);
        SceneObject& finish = makeFinish();
        // Off the centre line, so the slide has somewhere to go.
        PlayerController& player = spawn({-0.2f, 0});
        frames(1);
        // Set after the first frame and before the contact, so the finish books exactly these
        // numbers.
        player.CountItemsEated = taken;
        player.CountItems = total;
        audio(engine).silent()->clearRecord();
        // The slide to the centre starts on touching the finish, so its flag tells that the
        // contact has been handled. On return the records are already written.
        const int n = framesUntil([&] { return player.isMoveCenter; }, 30);
        // Not fatal, because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_GT(n, 0) << "the finish was never touched";
        EXPECT_EQ(player._boxMoveMid.get(), finish.getComponent<Collider>());
        return player;
    }
};

TEST_F(FinishTest, DiamondRecordsFollowTheBestRun) {
    SettingsStore& settings = engine.settings();
    settings.setInt(progress::kDiamondTotal, 10);
    struct Run {
        int taken;
        const char* complete;
        int best;
        int total;
    };
    // The order matters, as each run builds on the saved records. From a total of 10, taking 3
    // gives 13. Taking 7 adds only the 4 above the old best, giving 17, and completes the level.
    // Taking 2 afterwards changes neither the best, the total nor the "True".
    for (const Run r : {Run{3, "False", 3, 13}, Run{7, "True", 7, 17}, Run{2, "True", 7, 17}}) {
        SCOPED_TRACE(r.taken);
        PlayerController& player = finishLevel5(r.taken, 7, 5);
        EXPECT_EQ(settings.getString(progress::itemsLevel(5)), r.complete);
        EXPECT_EQ(settings.getInt(progress::itemsCountLevel(5)), r.best);
        EXPECT_EQ(settings.getInt(progress::kDiamondTotal), r.total);
        EXPECT_EQ(settings.getInt(progress::kValuePlayLevel), 5);
        EXPECT_EQ(player.ValuePlayLevel, 5);
        EXPECT_EQ(player.CountItemsEated, 0);
        engine.scene().destroy(&player.object());
        // The level has to go as well, since the next run creates another root with the same name.
        engine.scene().destroy(engine.scene().find("Level5"));
        frames(1);
    }
}

// Finishing level 5 while 5 is the highest gives the cup and opens 6. With 9 already reached, the
// same finish only plays the level-up sound and leaves 9 alone.
TEST_F(FinishTest, TheNewestLevelWinsTheCupAnOlderOneOnlyLevelsUp) {
    struct Case {
        int maxLevel;
        bool cup;
        const char* sound;
        int maxAfter;  // the finish of the newest level opens the next one
    };
    for (const Case c : {Case{5, true, "Win@100", 6}, Case{9, false, "LevelUp@100", 9}}) {
        SCOPED_TRACE(c.maxLevel);
        // Starts as the opposite of what is expected, so the finish has to set it in both cases.
        levels->cupGot->setActive(!c.cup);
        rotation->isZoomin = true;
        rotation->state = 3;
        PlayerController& player = finishLevel5(1, 7, c.maxLevel);
        EXPECT_EQ(levels->cupGot->activeSelf(), c.cup);
        EXPECT_EQ(soundsPlayed(), std::vector<std::string>{c.sound});
        EXPECT_EQ(engine.settings().getInt(progress::kValueMaxLevel), c.maxAfter);
        // The badge of a level not finished yet leaves level 5, the one finished, and no other.
        EXPECT_FALSE(levels->Level[4]->child("Avata")->activeSelf());
        // The array counts from 0: index 4 is level 5, index 8 is level 9, whose badge has to
        // stay.
        EXPECT_TRUE(levels->Level[8]->child("Avata")->activeSelf());
        EXPECT_FALSE(rotation->isZoomin);
        EXPECT_TRUE(rotation->isZoomOut);
        EXPECT_EQ(rotation->state, 0);
        EXPECT_TRUE(characters->unlock);

        // Leaving the finish: the slide stops and the finished level goes 3 seconds later.
        Ref<SceneObject> level = engine.scene().find("Level5");
        // The zoom-out flag falls when the character leaves the finish, which makes it the start
        // of the 3-second countdown.
        framesUntil([&] { return !rotation->isZoomOut; }, 60);
        EXPECT_FALSE(player.isMoveCenter);
        EXPECT_FALSE(characters->unlock);
        // At 60 frames per second, 170 frames are about 2.8 s, so the level still stands; 20 more
        // make about 3.2 s and it is gone.
        frames(170);
        EXPECT_TRUE(level);
        frames(20);
        EXPECT_FALSE(level);
        engine.scene().destroy(&player.object());
        frames(1);
    }
}

// The tag "Stop" ends the whole run: the character is removed and the level-complete screen comes
// up.
TEST_F(PlayerTest, TheStopObjectEndsTheRun) {
    tile("End", {0, 1}, "Default", "Stop");
    Ref<PlayerController> player = &spawn();
    const int n = framesUntil([&] { return !player; }, 30);
    EXPECT_GT(n, 0);
    EXPECT_TRUE(levels->LevelComplete->activeSelf());
}

// A colour tile's tag with the camera mode it sets: `mode` when CheckColor is on, `snailMode` when
// it is off. The two differ only for BlueBlur (2 and 1) and PinkBlur (1 and 2).
struct ColorCase {
    const char* tag;
    int mode;
    int snailMode;
};

class ColorTileTest : public PlayerTest, public ::testing::WithParamInterface<ColorCase> {
  protected:
    // Runs the character (turned right) into the colour tile and a little beyond.
    PlayerController& cross(bool checkColor, int levelIndex) {
        tile("Colour", {1, 0}, "Default", GetParam().tag);
        PlayerController& player = spawn();
        frames(1);
        // Set after the character's first frame and before it reaches the tile.
        player.CheckColor = checkColor;
        player.ValuePlayLevel = levelIndex;
        player.MoveUp(PlayerController::Direct::Right);
        rotation->state = 0;
        // Moving right has no upward speed, so the first positive y tells that the tile was
        // touched and has turned the character up.
        framesUntil([&] { return player._rb->velocity().y > 0; }, 30);
        // The mode follows the turn after a short wait, so two more frames have to pass before it
        // can be read.
        frames(2);
        return player;
    }
};

TEST_P(ColorTileTest, SetsTheCameraModeAfterTheWait) {
    PlayerController& player = cross(true, 5);
    EXPECT_EQ(rotation->state, GetParam().mode);
    EXPECT_NEAR(player._rb->velocity().y, 2.9f, 1e-5) << "turned up at once";
    EXPECT_FLOAT_EQ(player.SpeedUp, 2.9f);
}

// With CheckColor off the tile also slows the character, from 2.9 to 2.6.
TEST_P(ColorTileTest, UnderTheSnailColouringSetsTheSnailModeAndSpeed) {
    PlayerController& player = cross(false, 5);
    EXPECT_EQ(rotation->state, GetParam().snailMode);
    EXPECT_FLOAT_EQ(player.SpeedUp, 2.6f);
}

INSTANTIATE_TEST_SUITE_P(Tags, ColorTileTest,
                         ::testing::Values(ColorCase{"Green", 3, 3}, ColorCase{"Orange", 2, 2},
                                           ColorCase{"Pink", 1, 1}, ColorCase{"Violet", 1, 1},
                                           ColorCase{"BlueBlur", 2, 1}, ColorCase{"CamSam", 1, 1},
                                           ColorCase{"Blue", 2, 2}, ColorCase{"PinkBlur", 1, 2}),
                         [](const auto& info) { return std::string(info.param.tag); });

// A suite of its own, so that the level-index test runs for the blue tile alone and not for every
// colour above.
class BlueTileTest : public ColorTileTest {};

// The same tile at level index 5 sets mode 2 in the tests above; at index 2 the mode has to stay
// at the 0 that cross() set.
TEST_P(BlueTileTest, BelowLevelIndexThreeLeavesTheModeAlone) {
    cross(true, 2);
    EXPECT_EQ(rotation->state, 0);
}

INSTANTIATE_TEST_SUITE_P(Blue, BlueTileTest, ::testing::Values(ColorCase{"Blue", 2, 2}),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST_F(PlayerTest, ATimedColourChangeDiesWithTheCharacter) {
    tile("Colour", {1, 0}, "Default", "Green");
    Ref<PlayerController> player = &spawn();
    frames(1);
    player->MoveUp(PlayerController::Direct::Right);
    // The tile turns the character up; it is destroyed in that same frame, inside the colour change's wait.
    probe->each = [&] {
        // Destroys the character in the very frame of the turn. The colour change is then still
        // waiting and must end with its owner.
        if (player && player->_rb->velocity().y > 0) engine.scene().destroy(&player->object());
    };
    ASSERT_GT(framesUntil([&] { return !player; }, 30), 0);
    // More frames than cross() needs to see the mode change, so a change that outlived the
    // character would show here.
    frames(5);
    EXPECT_EQ(rotation->state, 0);
}

TEST_F(PlayerTest, LeavingAnArrowOrJumpTileHidesItOthersStay) {
    // The flag says whether the tile is still active after the character has left it. The tag
    // "Arrow" itself does not hide a tile, only the directions and "Jump" do.
    const std::vector<std::pair<const char*, bool>> cases = {{"Up", false},      {"Left", false},
                                                             {"Right", false},   {"Jump", false},
                                                             {"Untagged", true}, {"Arrow", true}};
    std::vector<SceneObject*> tiles;
    for (size_t i = 0; i < cases.size(); ++i)
        tiles.push_back(&tile("Tile", {static_cast<float>(i) * 3, 1}, "Default", cases[i].first));
    std::vector<Ref<PlayerController>> players;
    // The columns are 3 units apart, so each character meets only its own tile.
    for (size_t i = 0; i < cases.size(); ++i) players.push_back(&spawn({static_cast<float>(i) * 3, 0}));
    // Fifty frames at 2.9 are about 2.4 units. The character's rear edge is then near 2.2, beyond
    // the 1.5 checked below.
    frames(50);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_GT(players[i]->transform().position().y - 0.25f, 1.5f) << "passed it";
        EXPECT_EQ(tiles[i]->activeSelf(), cases[i].second) << cases[i].first;
    }
}

}  // namespace
}  // namespace engine::test
