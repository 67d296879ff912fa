// Key A in the real game scene: it asks "Erase all progress?" before anything goes; Keep (also the Back key)
// changes nothing, Erase starts the game over. No ad comes with either.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "backends/desktop/house_ads.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/parts/erase_dialog.hpp"
#include "game/parts/sound.hpp"
#include "game/rules/progress.hpp"
#include "services/ads.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

// Puts the real scene into a state worth losing, presses A, answers the dialog and then reads the
// outcome from the store, the time scale, the loaded scene and the ad backend. playWithProgress
// must come before pressA, because it saves the progress and lets a video load. Buttons are then
// pressed by their scene path. The parameterized fixtures below reuse these helpers, one for the
// ways to keep and one for the player's settings.
class EraseDialogTest : public GameTest {
  protected:
    EraseDialog& dialog() { return *EraseDialog::_instance.get(); }
    SettingsStore& store() { return engine.settings(); }
    HouseAds& house() { return static_cast<HouseAds&>(ads(engine)); }
    // ASSERT_TRUE leaves only this helper when it fails: the calling test is marked as failed but
    // runs on.
    void press(const std::string& path) { ASSERT_TRUE(object(path).getComponent<Button>()->press()) << path; }
    /// Mid-level, with progress worth keeping and a rewarded video ready to be shown.
    void playWithProgress() {
        enterQuietLevel([](SettingsStore& settings) {
            settings.setInt(progress::kDiamondTotal, 500);
            settings.setInt(progress::kSnail, 3);
        });
        // Waits a tenth of a second past the ads' load time. Without a loaded video, the later
        // checks that no video plays would pass for the wrong reason.
        run(house().timing().loadSeconds + 0.1f);
    }
    void pressA() {
        engine.input().pressKey("a");
        frames(1);
    }
};

TEST_F(EraseDialogTest, KeyAAsksFirstAndHoldsTheGame) {
    playWithProgress();
    ASSERT_FALSE(dialog().isOpen());
    EXPECT_EQ(object("EraseCanvas/ErasePanel/Card/Title").getComponent<Text>()->text(),
              "Erase all progress?");
    pressA();
    EXPECT_TRUE(dialog().isOpen());
    EXPECT_EQ(store().getInt(progress::kDiamondTotal), 500) << "a key press alone erases nothing";
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    // The position is read once the dialog is open, then compared exactly after a second of
    // frames: a time scale of 0 must leave no movement at all.
    const Vec3 at = PlayerController::_instance->transform().position();
    run(1.0f);
    EXPECT_EQ(PlayerController::_instance->transform().position(), at) << "the run waits for the answer";
    pressA();
    EXPECT_TRUE(dialog().isOpen()) << "a second A leaves the question up";
    EXPECT_FALSE(house().videoPlaying());
}

// KeepCase takes an EraseKeepTest& and EraseKeepTest derives from an interface over KeepCase, so
// one of the two has to be declared ahead.
class EraseKeepTest;

struct KeepCase {
    const char* what;
    // Gets the running test, so that a case can press a button or a key in that test's own engine.
    std::function<void(EraseKeepTest&)> answer;
};

// The using lines make the inherited helpers public. The lambdas in the case table are no members
// of the fixture and could not call a protected press.
class EraseKeepTest : public EraseDialogTest, public ::testing::WithParamInterface<KeepCase> {
  public:
    using EraseDialogTest::engine;
    using EraseDialogTest::frames;
    using EraseDialogTest::press;
};

TEST_P(EraseKeepTest, KeepingChangesNothing) {
    playWithProgress();
    // The Ref goes empty when its object is destroyed, so it still being set after the answer
    // shows that the same scene is running.
    Ref<CharacterManager> roster = CharacterManager::_instance.get();
    pressA();
    GetParam().answer(*this);
    frames(1);
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_EQ(engine.activeSceneName(), "LevelGame");
    EXPECT_TRUE(roster) << "the game was not loaded again";
    EXPECT_EQ(store().getInt(progress::kDiamondTotal), 500);
    EXPECT_EQ(store().getInt(progress::kSnail), 3);
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
    EXPECT_NE(PlayerController::_instance.get(), nullptr) << "the run goes on";
    EXPECT_FALSE(house().videoPlaying());
}

// Each case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, EraseKeepTest,
    ::testing::Values(
        KeepCase{"keep_button", [](EraseKeepTest& t) { t.press("EraseCanvas/ErasePanel/Card/Keep"); }},
        KeepCase{"escape_key", [](EraseKeepTest& t) { t.engine.input().pressKey("escape"); }},
        KeepCase{"back_key", [](EraseKeepTest& t) { t.engine.input().pressKey("back"); }},
        KeepCase{"return_picks_the_default", [](EraseKeepTest& t) { t.engine.input().pressKey("return"); }}),
    [](const auto& info) { return std::string(info.param.what); });

// The time scale is already 0 before A is pressed, so a Keep that simply set it to 1 would fail
// here although it passes in KeepingChangesNothing.
TEST_F(EraseDialogTest, KeepOverTheHelpPanelLeavesTheGameFrozenForIt) {
    startGame();
    pressLevel(1);
    run(0.4f);
    ASSERT_EQ(engine.time().timeScale(), 0.0f) << "the help panel holds the game";
    pressA();
    press("EraseCanvas/ErasePanel/Card/Keep");
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    EXPECT_TRUE(object("LevelCanvas/HelpPanel").activeSelf());
}

TEST_F(EraseDialogTest, EraseStartsTheGameOverWithNoVideo) {
    // The saved values differ from the first-run ones (40 and 2 against 1 and 1), so the checks
    // after the erase can tell a reset from a store left alone.
    store().setInt(progress::kValueMaxLevel, 40);
    store().setInt(progress::kCheck, 2);
    store().setInt(progress::choosed(5), 1);
    store().setInt(progress::choosed(7), 1);
    playWithProgress();
    // Taken before the erase; it must be empty afterwards, while _instance holds the new scene's
    // manager.
    Ref<CharacterManager> before = CharacterManager::_instance.get();

    pressA();
    press("EraseCanvas/ErasePanel/Card/Erase");
    frames(2);
    EXPECT_FALSE(before) << "the scene was loaded again";
    ASSERT_NE(CharacterManager::_instance.get(), nullptr);
    // hasKey rather than getInt: the key itself must be gone, not merely read as zero.
    EXPECT_FALSE(store().hasKey(progress::kDiamondTotal));
    EXPECT_FALSE(store().hasKey(progress::kSnail));
    EXPECT_FALSE(store().hasKey(progress::choosed(5)));
    EXPECT_EQ(store().getInt(progress::kValueMaxLevel), 1) << "the first-run values again";
    EXPECT_EQ(store().getInt(progress::kCheck), 1);
    EXPECT_EQ(store().getInt(progress::choosed(0)), 1);
    EXPECT_FALSE(dialog().isOpen());
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
    // A further second gives a video that starts late the time to show itself.
    run(1.0f);
    EXPECT_FALSE(house().videoPlaying()) << "nobody asked for a video";
}

struct SettingsCase {
    const char* what;
    float volum;       // < 0: never saved
    int reduceMotion;  // < 0: never saved
    bool soundOn;
    const char* motionCaption;
};
// GoogleTest calls this to print the parameter; without it a failure would show the struct's raw
// bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.what;
}

class EraseSettingsTest : public EraseDialogTest, public ::testing::WithParamInterface<SettingsCase> {};

// Erase takes the progress and leaves the player's settings: the sound switch and "Reduce motion" read
// after the reload as they did before it (and settings never saved stay unsaved).
TEST_P(EraseSettingsTest, EraseKeepsThePlayersSettings) {
    const SettingsCase& c = GetParam();
    // A negative value skips the write, so never_set enters the level with neither key in the
    // store.
    if (c.volum >= 0) store().setFloat(progress::kVolum, c.volum);
    if (c.reduceMotion >= 0) store().setInt(progress::kReduceMotion, c.reduceMotion);
    playWithProgress();
    pressA();
    press("EraseCanvas/ErasePanel/Card/Erase");
    frames(2);
    EXPECT_FALSE(store().hasKey(progress::kDiamondTotal)) << "the progress goes";
    // Compares the key's presence with whether the test wrote it. For never_set this also fails if
    // the erase or the reload saves a default.
    EXPECT_EQ(store().hasKey(progress::kVolum), c.volum >= 0);
    if (c.volum >= 0) {
        EXPECT_EQ(store().getFloat(progress::kVolum), c.volum);
    }
    EXPECT_EQ(store().hasKey(progress::kReduceMotion), c.reduceMotion >= 0);
    // A saved volume of 0 must read as sound off and 1 as on. With no key at all the sound is on,
    // as never_set expects.
    EXPECT_EQ(engine.scene().find("SoundManager")->getComponent<SoundManager>()->soundEnabled(), c.soundOn);
    EXPECT_EQ(object("MapCanvas/OpitionsMenu/ReduceMotion/Text").getComponent<Text>()->text(),
              c.motionCaption);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, EraseSettingsTest,
    ::testing::Values(SettingsCase{"sound_off_motion_reduced", 0, 1, false, "Reduce motion: on"},
                      SettingsCase{"sound_on_motion_full", 1, 0, true, "Reduce motion: off"},
                      SettingsCase{"never_set", -1, -1, true, "Reduce motion: off"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(EraseDialogTest, EraseFromALevelLeavesNoBannerOverTheMap) {
    playWithProgress();
    // Makes sure there is a banner to remove; otherwise the last check could pass without one ever
    // having been shown.
    ASSERT_NE(engine.scene().find(HouseAds::kBannerName), nullptr) << "the level shows its banner";
    pressA();
    press("EraseCanvas/ErasePanel/Card/Erase");
    // Runs a full second instead of two frames, so a banner that comes back shortly after the
    // reload is caught too.
    run(1.0f);
    EXPECT_TRUE(object("MapCanvas").activeInHierarchy());
    EXPECT_EQ(engine.scene().find(HouseAds::kBannerName), nullptr)
        << "the banner would cover the map's buttons";
}

}  // namespace
}  // namespace engine::test
