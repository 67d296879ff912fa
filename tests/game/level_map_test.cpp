/*
 * Drives the level map in the game scene and checks what it shows, what it saves and when. Tests
 * put progress entries in the settings store before starting the game, because the map reads them
 * as it starts, then press level buttons and step frames of 1/60 s. An entry runs in stages: the
 * index is saved at once, the map goes, the level comes in, and on a first entry the help panel
 * stops game time. Leaving has to undo whatever stage was reached.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/level_loader.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

class LevelMapTest : public GameTest {
  protected:
    LevelManager& levels() { return *LevelManager::_instance.get(); }
    SettingsStore& store() { return engine.settings(); }
    bool shown(const Ref<SceneObject>& object) { return object && object->activeInHierarchy(); }
    bool canvasShown(const Ref<Canvas>& canvas) { return canvas && canvas->object().activeInHierarchy(); }
    // The lock is a cover object over the button, so its own active flag tells the state even
    // while the page it sits on is hidden.
    bool locked(int number) { return levelButton(number).child("KeyLevel")->activeSelf(); }
    bool keyShown(int number) { return levelButton(number).find("ButtonLevel/Key")->activeSelf(); }
    std::string text(SceneObject& object) { return object.getComponent<Text>()->text(); }
    std::string levelLabel() { return UIManager::_instance->levelText->text(); }
};

TEST_F(LevelMapTest, FirstStartOpensLevelOneOnly) {
    startGame();
    EXPECT_EQ(store().getInt(progress::kValueMaxLevel), 1);
    // Asked separately because the value is 0: the key shows that the entry was really written and
    // is not just read as a default.
    EXPECT_TRUE(store().hasKey(progress::kValuePlayLevel));
    EXPECT_EQ(store().getInt(progress::kValuePlayLevel), 0);
    ASSERT_EQ(levels().Level.size(), 144u);
    EXPECT_FALSE(locked(1));
    for (int n = 2; n <= 144; ++n) ASSERT_TRUE(locked(n)) << n;
    EXPECT_EQ(levels().diamondText->text(), "0");
    EXPECT_TRUE(canvasShown(levels().Canvas2));
    EXPECT_FALSE(canvasShown(levels().Canvas1));
    EXPECT_FALSE(shown(levels().HelpPanel));
    // Buttons are named and labelled by their level number, on twelve pages of twelve.
    EXPECT_EQ(levelButton(37).name(), "37");
    // Pages hold twelve in order: (37 - 1) / 12 = 3 in whole numbers, so level 37 is on the fourth
    // page.
    EXPECT_EQ(levelButton(37).parent()->name(), "Page4");
    EXPECT_EQ(text(*levelButton(37).find("ButtonLevel/Text")), "37");
    EXPECT_EQ(text(*levelButton(37).find("KeyLevel/Text")), "37");
}

TEST_F(LevelMapTest, GridShowsReachedLevelsAndExactlyTrueKeys) {
    store().setInt(progress::kValueMaxLevel, 4);
    store().setString(progress::itemsLevel(3), "True");
    // The text is compared with its case, so "true" does not earn level 2 a key.
    store().setString(progress::itemsLevel(2), "true");
    store().setString(progress::itemsLevel(5), "True");  // beyond the open levels: not looked at
    store().setInt(progress::kDiamondTotal, 17);
    startGame();
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(locked(n)) << n;
    EXPECT_TRUE(locked(5));
    EXPECT_TRUE(keyShown(3));
    EXPECT_FALSE(keyShown(2));
    EXPECT_FALSE(keyShown(5));
    EXPECT_EQ(levels().diamondText->text(), "17");
}

TEST_F(LevelMapTest, LockCoverTakesTheTapOnALockedLevel) {
    startGame();
    // A pointer press at the middle of the button goes through hit testing, which calling press()
    // on the button would skip, and so meets the cover first.
    const Rect at = RectTransform::rectOf(*levelButton(2).child("ButtonLevel"));
    engine.input().pressPointer({at.x + at.w / 2, at.y + at.h / 2});
    run(0.5f);
    EXPECT_TRUE(canvasShown(levels().Canvas2));
    EXPECT_EQ(store().getInt(progress::kValuePlayLevel), 0);
    EXPECT_EQ(countTagged("Level"), 0);
}

TEST_F(LevelMapTest, EnteringALevelSavesItsIndexBeforeLoadingIt) {
    store().setInt(progress::kValueMaxLevel, 7);
    store().setInt(progress::kHelpPanel, 1);
    startGame();
    pressLevel(7);
    // The saved index counts from 0 while the label and _levelIndex count from 1, so level 7 is
    // stored as 6. It must be there before the level is placed.
    EXPECT_EQ(store().getInt(progress::kValuePlayLevel), 6);
    EXPECT_EQ(countTagged("Level"), 0);
    EXPECT_EQ(levelLabel(), "<size=22>Level</size>\n7/144");
    EXPECT_EQ(levels()._levelIndex, 7);
    EXPECT_TRUE(canvasShown(levels().Canvas1));
    EXPECT_TRUE(logged("7"));

    frames(3);  // 0.05 s: the map goes
    EXPECT_FALSE(canvasShown(levels().Canvas2));
    // Seven frames in all make about 0.117 s, just past the 0.1 s mark.
    frames(4);  // 0.1 s: the level is in
    EXPECT_EQ(countTagged("Level"), 1);
    EXPECT_EQ(engine.scene().findWithTag("Level")->name(), "Level7");
}

TEST_F(LevelMapTest, HelpPanelFreezesTheFirstEntryOnlyUntilClosed) {
    startGame();
    pressLevel(1);
    // The panel is due between 17 and 19 frames after the press, that is between 0.283 s and 0.317
    // s.
    frames(17);  // 0.283 s
    EXPECT_FALSE(shown(levels().HelpPanel));
    frames(2);
    EXPECT_TRUE(shown(levels().HelpPanel));
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    // Game time stands still here, so the panel must not go away by itself however many frames
    // pass.
    run(2);
    EXPECT_TRUE(shown(levels().HelpPanel));

    object("LevelCanvas/HelpPanel/Card/Close").getComponent<Button>()->press();
    EXPECT_FALSE(shown(levels().HelpPanel));
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
    EXPECT_EQ(store().getInt(progress::kHelpPanel), 1);

    // A second entry in the same session: the entry saved on closing has to keep the panel away,
    // and time must stay at normal speed.
    levels().LoadMapLevel();
    frames(1);
    pressLevel(1);
    run(1);
    EXPECT_FALSE(shown(levels().HelpPanel));
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
}

// Back before the first entry's help panel came: it must not come later over the map and freeze it.
TEST_F(LevelMapTest, LeavingBeforeTheHelpPanelShowsKeepsItAway) {
    startGame();
    pressLevel(1);
    // 0.05 s in, the level and the help panel are both still pending. The full second after Back
    // gives each of them time to appear if it was not cancelled.
    frames(3);
    object("LevelCanvas/Back").getComponent<Button>()->press();
    run(1);
    EXPECT_FALSE(shown(levels().HelpPanel));
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
    EXPECT_TRUE(canvasShown(levels().Canvas2));
    EXPECT_EQ(countTagged("Level"), 0);
    EXPECT_EQ(countTagged("Player"), 0);
}

TEST_F(LevelMapTest, HelpPanelSeenOnceStaysAwayAfterARestart) {
    store().setInt(progress::kHelpPanel, 1);
    startGame();
    pressLevel(1);
    run(1);
    EXPECT_FALSE(shown(levels().HelpPanel));
}

TEST_F(LevelMapTest, ReturningToTheMapDestroysEveryLoadedLevel) {
    store().setInt(progress::kValueMaxLevel, 12);
    store().setInt(progress::kHelpPanel, 1);
    startGame();
    pressLevel(7);
    run(0.2f);
    // With two levels in the scene, a return that removed just the first object tagged "Level"
    // would leave one behind.
    LevelLoader::_instance->InitiateLevel("Level12");  // a level brought in ahead of the run
    ASSERT_EQ(countTagged("Level"), 2);

    levels().LoadMapLevel();
    frames(1);
    EXPECT_EQ(countTagged("Level"), 0);
    EXPECT_TRUE(canvasShown(levels().Canvas2));
    EXPECT_FALSE(canvasShown(levels().Canvas1));
    EXPECT_EQ(store().getInt(progress::kFirst), 10);
    EXPECT_EQ(store().getInt(progress::kCheckFlag), 1);
}

// "Play level: N" books the run to level N as a level button does: a finish then counts for N.
TEST_F(LevelMapTest, HighestLevelEntrySavesItsIndexBeforeLoadingIt) {
    store().setInt(progress::kValueMaxLevel, 12);
    // A leftover index from another level, which the entry must overwrite with 12 - 1 = 11;
    // otherwise the finish would count for level 4.
    store().setInt(progress::kValuePlayLevel, 3);
    store().setInt(progress::kHelpPanel, 1);
    startGame();
    levels().SelectlevelMax();
    EXPECT_EQ(store().getInt(progress::kValuePlayLevel), 11);
    EXPECT_EQ(countTagged("Level"), 0);
    run(0.2f);
    EXPECT_EQ(levelLabel(), "<size=22>Level</size>\n12/144");
    ASSERT_EQ(countTagged("Level"), 1);
    EXPECT_EQ(engine.scene().findWithTag("Level")->name(), "Level12");
}

TEST_F(LevelMapTest, CupFollowsTheFloatReadOfTheHighestLevel) {
    // The highest level is an integer entry; read through the float accessor it reads as absent (0.0).
    struct Case {
        int playLevel;
        bool startsShown;
        bool shownAfter;
    };
    // While the float read gives 0.0, play level 1 hides the cup and play level 0 leaves it as it
    // was, hidden or shown. Each round writes the integer entry again, since the round before
    // ended with a float one.
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{0, true, true}}) {
        store().setInt(progress::kValueMaxLevel, 5);
        store().setInt(progress::kValuePlayLevel, c.playLevel);
        startGame();
        levels().cupGot->setActive(c.startsShown);
        levels().GetCup();
        EXPECT_EQ(levels().cupGot->activeSelf(), c.shownAfter) << c.playLevel;
        // Stored as a float, the same 5 is seen by the float read, and the cup shows whatever the
        // play level is.
        store().setFloat(progress::kValueMaxLevel, 5.0f);
        levels().GetCup();
        EXPECT_TRUE(levels().cupGot->activeSelf()) << "float entry " << c.playLevel;
    }
}

TEST_F(LevelMapTest, APressedButtonWithoutANumberChangesNothing) {
    startGame();
    // The handler takes the level number from the object's name, so a name that is not a number
    // must end the press with a log line, with the map still up.
    levelButton(1).setName("first");
    pressLevel(1);
    run(0.3f);
    EXPECT_TRUE(canvasShown(levels().Canvas2));
    EXPECT_EQ(countTagged("Level"), 0);
    EXPECT_TRUE(logged("not named by a level number"));
}

}  // namespace
}  // namespace engine::test
