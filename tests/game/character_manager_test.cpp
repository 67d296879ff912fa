// The character roster in the real game scene: locks, announcements, the choice and the random pick.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"

#include "backends/desktop/desktop_services.hpp"
#include "engine/audio.hpp"
#include "engine/resources.hpp"
#include "engine/ui/widgets.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"
#include "support/headless.hpp"

namespace engine::test {
namespace {

using Set = std::vector<int>;

// Both ends are included, so range(0, 4) is {0, 1, 2, 3, 4}, and the result is empty when from is
// above to.
Set range(int from, int to) {
    Set out;
    for (int k = from; k <= to; ++k) out.push_back(k);
    return out;
}

/// Helpers over the scene's roster; shared by the in-memory and the on-disk fixtures.
struct RosterView {
    // The only state kept here. Roster, buttons and pool are looked up again on each call, so one
    // view still works after a test loads the scene a second time.
    Engine& engine;

    CharacterManager& roster() const { return *CharacterManager::_instance.get(); }
    SettingsStore& store() const { return engine.settings(); }
    SceneObject& button(int k) const { return *roster().characters.at(k).get(); }
    // Reads the state twice, from the lock mark and from the button, and expects the two to be
    // opposites. A mismatch is recorded without stopping the test, and the mark decides the
    // answer. Through unlocked() this consistency check runs over characters 0 to 19 each time.
    bool locked(int k) const {
        const bool mark = button(k).child("Lock")->activeSelf();
        const bool pressable = button(k).getComponent<Button>()->interactable;
        EXPECT_NE(mark, pressable) << "character " << k << ": lock mark and button disagree";
        return mark;
    }
    Set unlocked() const {
        Set out;
        for (int k = 0; k < 20; ++k)
            if (!locked(k)) out.push_back(k);
        return out;
    }
    Set marked() const {
        Set out;
        for (int k = 0; k < 20; ++k)
            if (button(k).child("Choose")->activeSelf()) out.push_back(k);
        return out;
    }
    // Keeps order and repeats, because both matter: the pool may hold the same character several
    // times, and the tests tell a refresh from a tap by the entries each one appends.
    std::vector<std::string> pool() const {
        std::vector<std::string> names;
        for (const Template* t : roster()._gameObjlist) names.push_back(t->name());
        return names;
    }
    /// Clips the roster's own audio source played, in order.
    std::vector<std::string> voices() const {
        std::vector<std::string> names;
        // Plays from other objects are left out by comparing the source path. The record keeps
        // growing until clearRecord(), so tests clear it just before the step whose clips they
        // count.
        for (const auto& play : audio(engine).silent()->plays())
            if (play.source == roster().object().path()) names.push_back(play.clip);
        return names;
    }
    std::string face(const Ref<Image>& image) const { return image->spriteName(); }
    std::string spawn() const {
        const Template* t = UIManager::_instance->playerSpwan;
        return t ? t->name() : "";
    }
    bool bannerShown() const { return roster().FaceUnLockLevel->activeSelf(); }
    /// A lock pass at `maxLevel`, the way a start piece runs it.
    void relock(int maxLevel) const {
        // The level has to be stored before the pass, which takes it from the store. The gate must
        // be opened too: with unlock false LockCharacter() leaves everything as it was, and a
        // completed pass closes the gate again.
        store().setInt(progress::kValueMaxLevel, maxLevel);
        roster().unlock = true;
        roster().LockCharacter();
    }
    /// Shows the in-level screen, where the unlock banner is seen (the run's finish announces there).
    void showLevelScreen() const { LevelManager::_instance->Canvas1->object().setActive(true); }
    /// Opens the character panel over the game-over panel of the in-level screen.
    void openPanel() const {
        // The canvas, the game-over panel and its first state are all switched on, since a label
        // or button counts as active in the hierarchy only when its ancestors are active as well.
        LevelManager::_instance->Canvas1->object().setActive(true);
        UIManager::_instance->GameOverShownPanel->setActive(true);
        UIManager::_instance->stateGameOVer.at(0)->setActive(true);
    }
    /// Presses character k's button on the open panel.
    void tap(int k) const { button(k).getComponent<Button>()->press(); }
};

class RosterTest : public GameTest {
  protected:
    /// Starts the game as a player who already signed in once, so the sign-in grant stays out of the way.
    void startSignedIn() {
        // Must be stored before the scene starts. The key being present is what holds the grant
        // back, while its value 0 still leaves character 19 locked.
        view.store().setInt(progress::kFBCharacter, 0);
        startGame();
    }

    RosterView view{engine};
};

TEST_F(RosterTest, FreshInstallOpensAndChoosesOnlyCharacterZeroThenTheFirstSignInOpens19) {
    startGame();
    EXPECT_EQ(view.unlocked(), Set{0});
    // Three records of the choice have to agree: kCheck holds how many characters are chosen, each
    // chosen one has its own choosed(k) entry, and the roster's count mirrors kCheck.
    EXPECT_EQ(view.store().getInt(progress::kCheck), 1);
    EXPECT_EQ(view.store().getInt(progress::choosed(0)), 1);
    EXPECT_EQ(view.roster().count, 1);
    EXPECT_EQ(view.marked(), Set{0});
    EXPECT_FALSE(view.bannerShown());
    EXPECT_EQ(view.face(view.roster().thisSprite), "Face0");
    // The default choice is the handlers' view and the pool too, so a tap on it cannot count it twice.
    EXPECT_TRUE(view.roster().click.at(0));
    EXPECT_EQ(view.pool(), std::vector<std::string>{"0"});
    EXPECT_EQ(view.spawn(), "0");

    // The sign-in answer comes a frame later; the menu re-opened the lock gate, so 19 opens quietly.
    frames(2);
    EXPECT_EQ(view.store().getInt(progress::kFBCharacter), 1);
    EXPECT_EQ(view.unlocked(), (Set{0, 19}));
    // Unlock slots are numbered one below their character, so slot 18 belongs to character 19,
    // just as slot 1 belongs to character 2. The choice entries use the character's own number.
    EXPECT_EQ(view.store().getInt(progress::unlocked(18)), 1);
    EXPECT_FALSE(view.bannerShown());
    EXPECT_EQ(view.store().getInt(progress::kCheck), 1);
    // The streamed text is evaluated only if the expectation fails, and then the log has at least
    // one line, so front() is not reached on an empty log.
    EXPECT_EQ(log().count(LogLevel::Error), 0u) << log().lines().front().text;
}

// The sign-in answers on the map, where the banner cannot be seen: the news of 19, and the choice it
// changes, wait for the level screen.
TEST_F(RosterTest, FirstSignInWhileTheGateIsClosedAnnounces19AndLeavesItsButtonLocked) {
    startGame();
    // Closed after the start but before the sign-in answer arrives. With the gate open the lock
    // pass would open 19 quietly and record its slot, leaving nothing to announce.
    view.roster().unlock = false;
    frames(2);
    EXPECT_EQ(view.store().getInt(progress::kFBCharacter), 1);
    EXPECT_FALSE(view.bannerShown());
    EXPECT_EQ(view.store().getInt(progress::choosed(19)), 0)
        << "the choice changes with the news, not before";
    EXPECT_EQ(view.roster().heldAnnouncements(), std::vector<int>{19});
    view.showLevelScreen();
    frames(1);
    EXPECT_TRUE(view.bannerShown());
    EXPECT_EQ(view.face(view.roster().faceUnlock), "Face19");
    EXPECT_EQ(view.store().getInt(progress::kCheck), 2);
    EXPECT_EQ(view.store().getInt(progress::choosed(19)), 1);
    EXPECT_EQ(view.spawn(), "19");
    // The announcement records the unlock and changes the choice but does not touch the lock
    // marks. Only a lock pass does that, and none has run since the gate was closed.
    EXPECT_TRUE(view.locked(19));
    EXPECT_EQ(view.store().getInt(progress::unlocked(18)), 1) << "announced once";
    EXPECT_TRUE(logged("post score suceess")) << "the report still follows";
}

// The sign-in at start on a save at level 27 with only character 3 chosen: nothing is played or chosen
// behind the map; the level screen shows character 9's arrival and only then is it chosen.
TEST_F(RosterTest, AnUnlockAnnouncedOnTheMapWaitsForTheLevelScreen) {
    // 27 is exactly character 9's threshold and its unlock slot is absent, so the news is due as
    // soon as something asks for it. The count of 1 below matches the single chosen entry,
    // character 3.
    view.store().setInt(progress::kValueMaxLevel, 27);
    view.store().setInt(progress::kHelpPanel, 1);
    view.store().setInt(progress::kCheck, 1);
    view.store().setInt(progress::choosed(3), 1);
    startGame();
    run(1.0f);
    ASSERT_EQ(view.store().getInt(progress::kFBCharacter), 1) << "signed in";
    EXPECT_FALSE(view.bannerShown());
    EXPECT_TRUE(view.voices().empty()) << "a jingle nobody sees";
    EXPECT_EQ(view.store().getInt(progress::choosed(9)), 0);
    EXPECT_EQ(view.store().getInt(progress::kCheck), 1);

    pressLevel(27);
    frames(1);
    EXPECT_TRUE(view.bannerShown());
    // bannerShown() reads only the banner's own flag. This also requires its ancestors to be
    // active, which is what makes the banner visible to the player.
    EXPECT_TRUE(view.roster().FaceUnLockLevel->activeInHierarchy());
    EXPECT_EQ(view.face(view.roster().faceUnlock), "Face9");
    EXPECT_EQ(view.voices(), std::vector<std::string>{"HeroUnlock"});
    EXPECT_EQ(view.store().getInt(progress::choosed(9)), 1);
    EXPECT_EQ(view.store().getInt(progress::kCheck), 2);
    EXPECT_TRUE(view.roster().heldAnnouncements().empty());
}

// A locked character says what opens it, on its lock: the level for 1 to 18, the sign-in for 19.
TEST_F(RosterTest, LockedCharactersSayWhatOpensThem) {
    // Level 16 falls between two thresholds: character 4 opened at 15 and character 5 waits for
    // 17. That puts the last silent lock and the first speaking one side by side in the cases.
    view.store().setInt(progress::kValueMaxLevel, 16);
    startSignedIn();
    view.openPanel();
    struct Case {
        int character;
        const char* says;  // nullptr: unlocked, nothing said
    };
    for (const Case c : {Case{4, nullptr}, Case{5, "Level 17"}, Case{9, "Level 27"}, Case{18, "Level 70"},
                         Case{19, "Sign in"}}) {
        SCOPED_TRACE(c.character);
        SceneObject* label = view.button(c.character).find("Lock/Opens/Text");
        ASSERT_NE(label, nullptr);
        // The label exists for unlocked characters too; it is hidden because the lock above it is
        // inactive. Its own flag would not show that, so the state in the hierarchy is compared.
        EXPECT_EQ(label->activeInHierarchy(), c.says != nullptr);
        if (c.says) {
            EXPECT_EQ(label->getComponent<Text>()->text(), c.says);
        }
    }
    EXPECT_EQ(view.button(0).find("Lock/Opens"), nullptr) << "character 0 is never locked";
}

TEST_F(RosterTest, LevelsOpenTheButtonsAtTheirThresholds) {
    startSignedIn();
    // Character k (1 to 18) opens at thresholds[k - 1].
    const int thresholds[] = {2, 5, 10, 15, 17, 20, 23, 25, 27, 30, 35, 40, 45, 50, 55, 60, 65, 70};
    // Each threshold is tried from just below and then exactly on it. For k = 5, level 16 must
    // give 0 to 4 and level 17 must give 0 to 5, so a limit that is off by one fails on one side.
    for (int k = 1; k <= 18; ++k) {
        SCOPED_TRACE(k);
        view.relock(thresholds[k - 1] - 1);
        EXPECT_EQ(view.unlocked(), range(0, k - 1));
        view.relock(thresholds[k - 1]);
        EXPECT_EQ(view.unlocked(), range(0, k));
    }

    struct Case {
        int maxLevel;
        int fb;  // "FBCharacter"; -1 absent
        Set open;
    };
    const Case cases[] = {
        {16, -1, range(0, 4)},  {17, -1, range(0, 5)},
        {70, -1, range(0, 18)}, {144, 0, range(0, 18)},
        {-1, -1, {0}},          {0, 1, {0, 19}},  // a negative level reads as 0
        {-1, 1, {0, 19}},       {20, 1, {0, 1, 2, 3, 4, 5, 6, 19}},
        {16, -1, range(0, 4)},  // a lower level locks again what a higher one opened
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.maxLevel << ", FBCharacter " << c.fb);
        // Clearing the store makes each case depend on its own level and sign-in value alone.
        // Otherwise the slot for 19 recorded by one case would still be there for the next, and
        // the hasKey check would fail.
        view.store().deleteAll();
        // A value of -1 leaves the key out entirely, which is a different case from a stored 0.
        // Neither opens 19; only a stored 1 does, and the pass then also records slot 18.
        if (c.fb >= 0) view.store().setInt(progress::kFBCharacter, c.fb);
        view.relock(c.maxLevel);
        EXPECT_EQ(view.unlocked(), c.open);
        EXPECT_EQ(view.store().hasKey(progress::unlocked(18)), c.fb == 1);
        if (c.fb == 1) {
            EXPECT_EQ(view.store().getInt(progress::unlocked(18)), 1);
        }
        EXPECT_EQ(view.roster().vavlueLevel, std::max(c.maxLevel, 0));
        EXPECT_FALSE(view.roster().unlock);
    }
}

TEST_F(RosterTest, ALockPassWithTheGateClosedChangesNothing) {
    startSignedIn();
    view.relock(16);
    // With the gate open these two values would unlock 1 to 18 and 19. The gate was closed by the
    // pass at level 16, so that level's result has to stay, and the second call shows that the
    // first did not reopen it.
    view.store().setInt(progress::kValueMaxLevel, 70);
    view.store().setInt(progress::kFBCharacter, 1);
    for (int call = 0; call < 2; ++call) {
        view.roster().LockCharacter();
        EXPECT_EQ(view.unlocked(), range(0, 4));
        EXPECT_EQ(view.roster().vavlueLevel, 16);
        EXPECT_FALSE(view.store().hasKey(progress::unlocked(18)));
    }
}

TEST_F(RosterTest, LevelFiveAnnouncesCharacterTwoUnlessItsSlotIsSet) {
    for (const bool slotSet : {true, false}) {
        SCOPED_TRACE(slotSet ? "Unlocked1 set" : "Unlocked1 absent");
        view.store().deleteAll();
        startSignedIn();
        // Stored after the start and before the announcement, so the slot alone separates the two
        // rounds. Level 5 is character 2's threshold in both.
        if (slotSet) view.store().setInt(progress::unlocked(1), 1);
        view.relock(5);
        audio(engine).silent()->clearRecord();
        const int check = view.store().getInt(progress::kCheck);
        const size_t pool = view.pool().size();

        // The level screen has to be up before CheckSound(), because an announcement made while it
        // is hidden is held back and neither the banner nor the choice would change yet.
        view.showLevelScreen();
        view.roster().CheckSound();
        if (slotSet) {
            EXPECT_FALSE(view.bannerShown());
            EXPECT_TRUE(view.voices().empty());
            EXPECT_EQ(view.store().getInt(progress::kCheck), check);
            EXPECT_FALSE(view.store().hasKey(progress::choosed(2)));
            continue;
        }
        EXPECT_TRUE(view.bannerShown());
        // Character 2's face goes into the second banner image, while 9, 18 and 19 use the first.
        // Only one of the two may be active, or two faces would show at once.
        EXPECT_TRUE(view.roster().faceUnlock2->object().activeSelf());
        EXPECT_FALSE(view.roster().faceUnlock->object().activeSelf());
        EXPECT_EQ(view.face(view.roster().faceUnlock2), "Face2");
        EXPECT_EQ(view.voices(), std::vector<std::string>{"HeroUnlock"});
        EXPECT_EQ(view.store().getInt(progress::choosed(2)), 1);
        EXPECT_EQ(view.store().getInt(progress::kCheck), check + 1);
        EXPECT_EQ(view.roster().count, check + 1);
        EXPECT_TRUE(view.roster().click.at(2));
        ASSERT_EQ(view.pool().size(), pool + 1);
        EXPECT_EQ(view.pool().back(), "2");
        EXPECT_EQ(view.spawn(), "2");
        EXPECT_EQ(view.marked(), (Set{0, 2}));
        EXPECT_EQ(view.store().getInt(progress::unlocked(1)), 1) << "the announcement records the unlock";

        // The two waits bracket the banner's showing time: it is still up after 1.9 seconds and
        // gone after 2.1.
        run(1.9f);
        EXPECT_TRUE(view.bannerShown());
        run(0.2f);
        EXPECT_FALSE(view.bannerShown());
    }
}

// Characters 9 to 18 have no other writer of their unlock slot: without the announcement's own record they
// were announced, and added to the choice, on every finish.
TEST_F(RosterTest, ACharacterIsAnnouncedOnceAndNeverChosenTwice) {
    struct Case {
        const char* what;
        int level;
        int character;
        bool chosenBefore;
    };
    for (const Case c : {Case{"level 27", 27, 9, false}, Case{"level 70", 70, 18, false},
                         Case{"already chosen", 27, 9, true}}) {
        SCOPED_TRACE(c.what);
        view.store().deleteAll();
        if (c.chosenBefore) view.store().setInt(progress::choosed(c.character), 1);
        startSignedIn();
        view.relock(c.level);
        audio(engine).silent()->clearRecord();
        const int check = view.store().getInt(progress::kCheck);
        const size_t pool = view.pool().size();
        view.showLevelScreen();
        // The first call announces and records the slot, and the next two must find it and stay
        // silent. Only the character whose threshold equals the level is expected: at 27 that is
        // 9, not the eight opened at lower levels.
        for (int call = 0; call < 3; ++call) view.roster().CheckSound();
        EXPECT_EQ(view.voices(), std::vector<std::string>{"HeroUnlock"});
        EXPECT_EQ(view.face(view.roster().faceUnlock), "Face" + std::to_string(c.character));
        EXPECT_EQ(view.store().getInt(progress::unlocked(c.character - 1)), 1);
        EXPECT_EQ(view.store().getInt(progress::choosed(c.character)), 1);
        // An already chosen character still gets its jingle and banner, but neither the count nor
        // the pool may grow, or the count would exceed the number of choice entries.
        EXPECT_EQ(view.store().getInt(progress::kCheck), c.chosenBefore ? check : check + 1);
        EXPECT_EQ(view.roster().count, view.store().getInt(progress::kCheck));
        EXPECT_EQ(view.pool().size(), c.chosenBefore ? pool : pool + 1);
    }
}

TEST_F(RosterTest, LevelTwoWithAFreshSignInAnnouncesOneThen19) {
    startSignedIn();
    view.relock(2);
    view.store().setInt(progress::kFBCharacter, 1);  // granted after the lock pass, so 19 is not recorded
    audio(engine).silent()->clearRecord();
    view.showLevelScreen();
    view.roster().CheckSound();
    // One call makes both announcements, 1 before 19. Each adds itself to the choice, taking the
    // count from 1 to 3, and the later one decides the face shown and the character to spawn.
    EXPECT_EQ(view.voices(), (std::vector<std::string>{"HeroUnlock", "HeroUnlock"}));
    EXPECT_EQ(view.pool(), (std::vector<std::string>{"0", "1", "19"}));
    EXPECT_EQ(view.face(view.roster().faceUnlock), "Face19");
    EXPECT_TRUE(view.roster().faceUnlock->object().activeSelf());
    EXPECT_FALSE(view.roster().faceUnlock2->object().activeSelf());
    EXPECT_EQ(view.store().getInt(progress::kCheck), 3);
    EXPECT_EQ(view.spawn(), "19");
    EXPECT_EQ(view.marked(), (Set{0, 1, 19}));
}

TEST_F(RosterTest, CheckUnLockedLevelRecordsCharacterOneOnlyAtLevelTwoAndOnlyOnce) {
    startSignedIn();
    struct Case {
        int maxLevel;
        int stored;  // "Unlocked0" before; -1 absent
        int after;   // -1 absent
    };
    // The level must equal 2 exactly, so level 3 records nothing even though character 1 is open
    // there. In the last case a slot that is present is left alone even when it holds 0.
    for (const Case c : {Case{2, -1, 1}, Case{3, -1, -1}, Case{1, -1, -1}, Case{2, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.maxLevel << ", stored " << c.stored);
        view.store().deleteAll();
        view.store().setInt(progress::kValueMaxLevel, c.maxLevel);
        if (c.stored >= 0) view.store().setInt(progress::unlocked(0), c.stored);
        view.roster().CheckUnLockedLevel();
        EXPECT_EQ(view.store().hasKey(progress::unlocked(0)), c.after >= 0);
        if (c.after >= 0) {
            EXPECT_EQ(view.store().getInt(progress::unlocked(0)), c.after);
        }
    }
}

TEST_F(RosterTest, TapsAddAndTakeOutCharactersAndTheLastOneStays) {
    view.store().setInt(progress::kValueMaxLevel, 20);
    startSignedIn();
    // UpdateSelect() appends one entry per chosen character and does not clear the pool first, so
    // clearing it here gives the exact lists below a known start.
    view.roster()._gameObjlist.clear();  // the pool of choice {0} after one refresh
    view.roster().UpdateSelect();
    ASSERT_EQ(view.pool(), std::vector<std::string>{"0"});
    view.openPanel();
    audio(engine).silent()->clearRecord();

    view.tap(3);
    ASSERT_EQ(view.voices().size(), 1u);
    // Each character has three voice clips, numbered 3k to 3k + 2: 9 to 11 for character 3 and 18
    // to 20 for character 6. Any of the three may play, so the test checks membership.
    EXPECT_TRUE(std::set<std::string>({"Voice9", "Voice10", "Voice11"}).contains(view.voices()[0]))
        << view.voices()[0];
    EXPECT_EQ(view.store().getInt(progress::kCheck), 2);
    EXPECT_EQ(view.store().getInt(progress::choosed(3)), 1);
    // The pool was {0}. The tap on 3 adds its own entry, then the refresh appends both chosen
    // characters, 0 and 3, which gives four entries.
    EXPECT_EQ(view.pool(), (std::vector<std::string>{"0", "3", "0", "3"}));
    EXPECT_EQ(view.spawn(), "3");
    EXPECT_EQ(view.marked(), (Set{0, 3}));

    view.tap(6);
    EXPECT_TRUE(std::set<std::string>({"Voice18", "Voice19", "Voice20"}).contains(view.voices().back()));
    EXPECT_EQ(view.store().getInt(progress::kCheck), 3);
    // Character 6's own tap adds no entry; the refresh adds one per chosen character.
    EXPECT_EQ(view.pool(), (std::vector<std::string>{"0", "3", "0", "3", "0", "3", "6"}));

    // Taking out empties the pool before the refresh refills it.
    view.tap(6);
    EXPECT_EQ(view.store().getInt(progress::kCheck), 2);
    EXPECT_EQ(view.store().getInt(progress::choosed(6)), 0);
    EXPECT_EQ(view.pool(), (std::vector<std::string>{"0", "3"}));
    EXPECT_EQ(view.marked(), (Set{0, 3}));

    // Switched on by hand so that the check after the tap can show that taking out character 0,
    // which leaves one chosen, ends random mode.
    view.roster().CheckRandom = true;
    view.tap(0);
    EXPECT_EQ(view.store().getInt(progress::kCheck), 1);
    EXPECT_EQ(view.store().getInt(progress::choosed(0)), 0);
    EXPECT_EQ(view.pool(), std::vector<std::string>{"3"});
    EXPECT_FALSE(view.roster().CheckRandom);
    EXPECT_EQ(view.spawn(), "3");
    EXPECT_EQ(view.marked(), Set{3});

    // The only chosen character cannot be taken out; its tap plays nothing and refreshes the pool.
    const size_t played = view.voices().size();
    view.tap(3);
    EXPECT_EQ(view.store().getInt(progress::kCheck), 1);
    EXPECT_EQ(view.store().getInt(progress::choosed(3)), 1);
    EXPECT_EQ(view.voices().size(), played);
    // Nothing was taken out, so the pool was not emptied, and the refresh put a second 3 behind
    // the first.
    EXPECT_EQ(view.pool(), (std::vector<std::string>{"3", "3"}));
    EXPECT_EQ(view.marked(), Set{3});

    // A locked character's button takes no tap.
    view.tap(8);
    EXPECT_FALSE(view.store().hasKey(progress::choosed(8)));
}

// Two taps on character 0 after a first start used to count it twice and then take it out: nobody was
// chosen and no later level had a runner.
TEST_F(RosterTest, TheLastChosenCharacterStaysWhateverTheTapsAndTheSavedCount) {
    struct Case {
        const char* what;
        int savedCheck;  // -1 absent (a first start)
        int chosen;      // the one saved "Choosed" entry, -1 none
    };
    for (const Case c : {Case{"first start", -1, -1}, Case{"a count that drifted", 5, 3},
                         Case{"a choice that was lost", 1, -1}}) {
        SCOPED_TRACE(c.what);
        view.store().deleteAll();
        view.store().setInt(progress::kValueMaxLevel, 10);
        view.store().setInt(progress::kHelpPanel, 1);
        // The saved count is made to disagree with the entries: 5 against one chosen character, or
        // 1 against none. The start has to recount to 1 and, with no entry at all, fall back to
        // character 0.
        if (c.savedCheck >= 0) view.store().setInt(progress::kCheck, c.savedCheck);
        if (c.chosen >= 0) view.store().setInt(progress::choosed(c.chosen), 1);
        startSignedIn();
        const int only = c.chosen >= 0 ? c.chosen : 0;
        EXPECT_EQ(view.store().getInt(progress::kCheck), 1);
        EXPECT_EQ(view.roster().count, 1);
        view.openPanel();
        view.tap(only);
        view.tap(only);
        EXPECT_EQ(view.store().getInt(progress::kCheck), 1);
        EXPECT_EQ(view.store().getInt(progress::choosed(only)), 1);
        EXPECT_EQ(view.marked(), Set{only});

        // Started again, a later level has its runner.
        ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
        frames(1);
        pressLevel(2);
        frames(8);
        const auto players = engine.scene().findAllWithTag("Player");
        ASSERT_EQ(players.size(), 1u);
        EXPECT_EQ(players.front()->name(), std::to_string(only));
        EXPECT_FALSE(logged("no character template to place"));
    }
}

TEST_F(RosterTest, TheFaceFollowsTheHighestChosenAndTheDrawStaysAmongTheChosen) {
    view.store().setInt(progress::kValueMaxLevel, 30);
    view.store().setInt(progress::kCheck, 2);
    view.store().setInt(progress::choosed(2), 1);
    view.store().setInt(progress::choosed(7), 1);
    startSignedIn();
    CharacterManager& roster = view.roster();
    EXPECT_EQ(view.face(roster.thisSprite), "Face7");
    EXPECT_EQ(view.pool(), (std::vector<std::string>{"2", "7"}));
    EXPECT_EQ(view.marked(), (Set{2, 7}));

    roster.RandomChar();  // not in random mode
    EXPECT_FALSE(view.store().hasKey(progress::kRandomNumber));
    EXPECT_EQ(view.face(roster.thisSprite), "Face7");

    roster.CheckRandom = true;
    std::set<int> drawn;
    // If both entries are equally likely, 40 draws miss one of them about once in 500 billion
    // runs, so requiring both 2 and 7 does not make the test flaky.
    for (int i = 0; i < 40; ++i) {
        // Raised before each draw to show that a successful draw lowers it. The draw does not
        // depend on it: the one from the replaced pool below runs with it down and still changes
        // the face.
        roster.checkFace = true;
        roster.RandomChar();
        drawn.insert(roster.aa);
        EXPECT_EQ(view.store().getInt(progress::kRandomNumber), roster.aa);
        EXPECT_EQ(view.face(roster.thisSprite), "Face" + std::to_string(roster.aa));
        EXPECT_FALSE(roster.checkFace);
    }
    EXPECT_EQ(drawn, (std::set<int>{2, 7}));

    // Character 12 is neither chosen nor open at level 30, whose highest is 10. Drawing it shows
    // that the pick relies on the pool alone and takes the number from the template's name.
    roster._gameObjlist = {engine.resources().loadTemplate("Prefabs/Character/12")};
    roster.RandomChar();
    EXPECT_EQ(roster.aa, 12);
    EXPECT_EQ(view.store().getInt(progress::kRandomNumber), 12);
    EXPECT_EQ(view.face(roster.thisSprite), "Face12");
}

TEST_F(RosterTest, ADrawFromAnEmptyOrForeignPoolChangesNothing) {
    startSignedIn();
    CharacterManager& roster = view.roster();
    roster.CheckRandom = true;
    roster.checkFace = true;
    // With nothing to draw from, RandomChar() has to leave before its first change, which the
    // still raised checkFace and the absent random number show.
    roster._gameObjlist.clear();
    roster.RandomChar();
    EXPECT_TRUE(roster.checkFace);
    EXPECT_FALSE(view.store().hasKey(progress::kRandomNumber));

    // This template's name is not a number, so it yields no character index. The pick must stop
    // with a log line, keeping the face and storing no number.
    roster._gameObjlist = {engine.resources().loadTemplate("Prefabs/Character/OcSen")};
    roster.RandomChar();
    EXPECT_FALSE(view.store().hasKey(progress::kRandomNumber));
    EXPECT_EQ(view.face(roster.thisSprite), "Face0");
    EXPECT_TRUE(logged("CharacterManager: random pick stopped"));
}

TEST_F(RosterTest, AfterTheFirstRunALaterLevelFromTheMapIsPlayedWithCharacterZero) {
    view.store().setInt(progress::kValueMaxLevel, 3);
    view.store().setInt(progress::kHelpPanel, 1);
    startGame();
    pressLevel(2);
    frames(7);
    const auto players = engine.scene().findAllWithTag("Player");
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players.front()->name(), "0");
}

TEST_F(RosterTest, TheStartPieceOfANewLevelOpensItsCharacterAndARetryRefreshesTheChoice) {
    view.store().setInt(progress::kValueMaxLevel, 1);
    view.store().setInt(progress::kHelpPanel, 1);
    startSignedIn();
    EXPECT_EQ(view.unlocked(), Set{0});
    // Entering level 2 from a save at level 1 raises the stored maximum to 2. The start piece's
    // lock pass then opens character 1, whose threshold is 2, and closes the gate.
    pressLevel(2);
    frames(15);
    EXPECT_EQ(view.store().getInt(progress::kValueMaxLevel), 2);
    EXPECT_EQ(view.unlocked(), (Set{0, 1}));
    EXPECT_EQ(view.roster().vavlueLevel, 2);
    EXPECT_FALSE(view.roster().unlock);

    const size_t pool = view.pool().size();
    UIManager::_instance->Reset();
    frames(2);
    // One character is chosen, so a refresh appends exactly one entry, and growth by two would
    // mean the retry had refreshed twice.
    EXPECT_EQ(view.pool().size(), pool + 1) << "the retry refreshes the choice once";
}

/// The same scene with its store on disk, to see what each write made durable.
class RosterOnDiskTest : public ::testing::Test {
  protected:
    // The options need the folder's path, so dir has to be declared before engine: members are
    // built in declaration order, whatever the order written here.
    RosterOnDiskTest() : engine(options(dir.path())) {
        log().setEcho(false);
        log().clear();
        installDesktopServices(engine);
        registerGame(engine);
    }
    // The log is shared beyond this fixture, so the echo switched off in the constructor is turned
    // back on for the tests that follow.
    ~RosterOnDiskTest() override { log().setEcho(true); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) engine.frame(kFrame);
    }
    static Engine::Options options(const std::filesystem::path& dataDir) {
        Engine::Options o;
        o.dataDir = dataDir;
        return o;
    }
    /// The integer the database file holds for `key`, or -1 when it holds none.
    int durable(std::string_view key) {
        sqlite3* db = nullptr;
        int value = -1;
        if (sqlite3_open_v2(engine.settings().file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT value FROM entries WHERE key = ?1", -1, &statement, nullptr);
            // A string_view need not end in a null character, so the length is passed explicitly.
            // SQLITE_TRANSIENT makes SQLite keep its own copy of the key.
            sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW) value = sqlite3_column_int(statement, 0);
            sqlite3_finalize(statement);
        }
        // Closed on the failure path as well, because SQLite normally hands back a connection even
        // when opening fails, and closing a null one does nothing.
        sqlite3_close(db);
        return value;
    }

    TempDir dir;
    Engine engine;
    RosterView view{engine};
};

TEST_F(RosterOnDiskTest, OnlyTakingACharacterOutIsFlushed) {
    engine.settings().setInt(progress::kFBCharacter, 0);
    engine.settings().setInt(progress::kValueMaxLevel, 20);
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    frames(1);
    // Puts the state after the start on disk, giving a durable count of 1 to compare with. Without
    // it the later reads could not tell a delayed write from one that never had a starting value.
    engine.settings().flush();
    ASSERT_EQ(durable(progress::kCheck), 1);
    view.openPanel();

    view.tap(4);
    EXPECT_EQ(engine.settings().getInt(progress::kCheck), 2);
    EXPECT_EQ(durable(progress::kCheck), 1) << "adding waits for the next flush";
    EXPECT_EQ(durable(progress::choosed(4)), -1);

    view.tap(0);
    // The count goes from 1 to 2 and back to 1, so this value alone cannot show a flush. The two
    // choice entries below can, since on disk character 4 had none before this tap.
    EXPECT_EQ(durable(progress::kCheck), 1);
    EXPECT_EQ(durable(progress::choosed(0)), 0);
    EXPECT_EQ(durable(progress::choosed(4)), 1) << "the add goes out with the take-out";
}

}  // namespace
}  // namespace engine::test
