/*
 * Runs the game scene frame by frame and checks what GameManager leaves in it: the death marker,
 * the next level, the store buttons, level teardown and the change of character. A test starts the
 * game, then presses buttons or sets GameManager's public fields, and steps frames where the
 * effect is due later. The managers are reached through their static instances, so the scene has
 * to be running before a test touches them. The store cases reuse the same fixture with a table of
 * page addresses.
 */
#include <functional>

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/level_loader.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/rules/progress.hpp"
#include "services/back_end.hpp"
#include "services/links.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

class GameManagerTest : public GameTest {
  protected:
    // The help setting is stored before the game starts, and the character must exist seven frames
    // after the press. A failed ASSERT here leaves this helper only, so the calling test would
    // carry on.
    void enterLevelOne() {
        engine.settings().setInt(progress::kHelpPanel, 1);
        startGame();
        pressLevel(1);
        frames(7);
        ASSERT_NE(PlayerController::_instance.get(), nullptr);
    }
    // Dereferences the instance unchecked, so call it only after startGame.
    GameManager& game() { return *GameManager::_instance.get(); }
    /// Objects named `name` anywhere in the scene (a death marker lies under its level's root).
    std::vector<SceneObject*> named(const std::string& name) {
        std::vector<SceneObject*> found;
        // A std::function rather than auto, because the lambda has to call itself by name to go
        // down through the children.
        std::function<void(SceneObject&)> walk = [&](SceneObject& at) {
            if (at.name() == name) found.push_back(&at);
            for (SceneObject* child : at.children()) walk(*child);
        };
        for (SceneObject* root : engine.scene().roots()) walk(*root);
        return found;
    }
};

TEST_F(GameManagerTest, ADeathLeavesOneMarkerWhereTheCharacterDied) {
    enterLevelOne();  // nobody taps: the character runs past the first turn into the hazards
    Vec3 last;
    // The position is read before each step, so if the marker appears in frame n, `last` holds
    // where the character stood at the end of frame n-1. That one frame of movement is why x and y
    // are compared within 0.1 below. The loop also ends when the controller is gone or after 600
    // frames, and the marker count then decides the result.
    for (int frame = 0; frame < 600 && PlayerController::_instance; ++frame) {
        last = PlayerController::_instance->transform().position();
        // True as long as no marker exists yet, so the break is taken on the very frame that adds
        // the first one.
        const bool dyingNow = named("XDead(Clone)").empty();
        frames(1);
        if (dyingNow && !named("XDead(Clone)").empty()) break;
    }
    ASSERT_EQ(named("XDead(Clone)").size(), 1u);
    EXPECT_FALSE(game().isDead);
    const Vec3 marker = named("XDead(Clone)").front()->transform().position();
    EXPECT_EQ(marker, game().deathMarkerPosition());
    EXPECT_NEAR(marker.x, last.x, 0.1f);
    EXPECT_NEAR(marker.y, last.y, 0.1f);
    // Two more seconds give a repeated death the chance to leave a second marker.
    run(2);
    EXPECT_EQ(named("XDead(Clone)").size(), 1u);
}

TEST_F(GameManagerTest, TheTriggerBringsTheNextLevelInAheadOfTheCharacter) {
    enterLevelOne();
    // Shows that Level2 is not there at the start, so the one found 1.5 seconds later was brought
    // in by the run itself.
    ASSERT_TRUE(named("Level2").empty());
    run(1.5f);
    ASSERT_EQ(named("Level2").size(), 1u);
    EXPECT_GT(named("Level2").front()->transform().position().y,
              named("Level1").front()->transform().position().y);
}

TEST_F(GameManagerTest, BackKeyLeavesForTheMenuAndStorePagesOpenFromSettings) {
    startGame();
    EXPECT_EQ(game().googleStoreUrl, engine.config().string("googleStoreUrl"));
    EXPECT_EQ(game().developerPageUrl, engine.config().string("developerPageUrl"));
    // The configured addresses are checked first and then replaced, so the list of opened links
    // can be compared with known values, in the order of the two calls.
    game().googleStoreUrl = "https://store.test/arrowdash";
    game().developerPageUrl = "https://store.test/developer";
    game().LoadBTStore();
    game().Reatagpstore();
    game().Reatappstore();
    EXPECT_EQ(links(engine).opened(),
              (std::vector<std::string>{"https://store.test/arrowdash", "https://store.test/developer"}));
    EXPECT_TRUE(game().GoogleStoreBT->activeSelf());

    engine.input().pressKey("escape");
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Menu");
}

/// A system that cannot open any address (no browser, say).
class FailingOpener : public LinkOpener {
  public:
    bool openUrl(const std::string&) override { return false; }
};

// One row of the table: the two pages and whether the system can open them, then what the buttons
// and the note must do.
struct StoreCase {
    const char* what;
    const char* storePage;
    const char* developerPage;
    bool opens;  // the system opens addresses
    bool storeShown, developerShown;
    bool noteAfterPress;  // pressing the first shown button tells the player it failed
};
// GoogleTest finds this overload by argument lookup and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.what;
}

class StoreButtonsTest : public GameManagerTest, public ::testing::WithParamInterface<StoreCase> {};

// A store button is there only with a page to open, and a page that does not open says so.
TEST_P(StoreButtonsTest, ButtonsFollowTheirPages) {
    const StoreCase& c = GetParam();
    // Replaced before startGame, so the whole run of the game uses the opener that fails.
    if (!c.opens) installBackEnd<LinkOpener>(engine, std::make_unique<FailingOpener>(), "links");
    startGame();
    ASSERT_TRUE(object("MapCanvas/MenuLevel/MenuButton").getComponent<Button>()->press());  // the main menu
    frames(1);
    game().googleStoreUrl = c.storePage;
    game().developerPageUrl = c.developerPage;
    // The pages were changed after the start, so this call has to come before the buttons are
    // checked against them.
    game().LoadBTStore();
    EXPECT_EQ(game().GoogleStoreBT->activeSelf(), c.storeShown);
    EXPECT_EQ(game().GoogleStoreBT2->activeSelf(), c.developerShown);
    Text& note = *game().storeNote.get();
    EXPECT_FALSE(note.object().activeSelf());
    // With both buttons hidden there is nothing to press.
    if (!c.storeShown && !c.developerShown) return;
    // The store button goes first when both are shown, so in page_that_fails the developer button
    // is checked for visibility but not pressed.
    Button* button = (c.storeShown ? game().GoogleStoreBT : game().GoogleStoreBT2)->getComponent<Button>();
    ASSERT_TRUE(button->press());
    EXPECT_EQ(note.object().activeSelf(), c.noteAfterPress);
    if (!c.noteAfterPress) return;
    EXPECT_EQ(note.text(), "Sorry, the page could not be opened");
    run(3.1f);
    EXPECT_FALSE(note.object().activeSelf()) << "the note goes after a few seconds";
}

// In not_a_web_address the normal opener stays in place, yet the press must still bring up the
// note: a filled-in page shows its button even when its address is not one that will be opened.
INSTANTIATE_TEST_SUITE_P(
    Pages, StoreButtonsTest,
    ::testing::Values(StoreCase{"as_shipped_none", "", "", true, false, false, false},
                      StoreCase{"store_page_only", "https://store.test/a", "", true, true, false, false},
                      StoreCase{"developer_page_only", "", "https://store.test/d", true, false, true, false},
                      StoreCase{"page_that_fails", "https://store.test/a", "https://store.test/d", false,
                                true, true, true},
                      StoreCase{"not_a_web_address", "file:///etc/passwd", "", true, true, false, true}),
    [](const auto& info) { return std::string(info.param.what); });

// DesTroyer is a request flag that DestroyerLevel uses up only when it finds a level. With the
// flag down the level survives; with it up the level goes and the flag drops at once; with no
// level left the flag stays up.
TEST_F(GameManagerTest, HighestLevelLabelsAndLevelTeardownOnRequestOnly) {
    engine.settings().setInt(progress::kValueMaxLevel, 9);
    startGame();
    EXPECT_EQ(game().text.front()->text(), "9");

    LevelLoader::_instance->InitiateLevel("Level7");
    game().DestroyerLevel();  // not asked for
    frames(1);
    EXPECT_EQ(countTagged("Level"), 1);
    game().DesTroyer = true;
    game().DestroyerLevel();
    EXPECT_FALSE(game().DesTroyer);
    // The level count is read a frame after the request, while the flag is checked straight after
    // the call.
    frames(1);
    EXPECT_EQ(countTagged("Level"), 0);
    game().DesTroyer = true;
    game().DestroyerLevel();  // nothing left to destroy: the request stays
    EXPECT_TRUE(game().DesTroyer);
}

// Raising isInstance asks for the swap, and one frame carries it out: the play level drops from 5
// to 4, the flag is cleared, and a single player stands at the position held by UIManager.
TEST_F(GameManagerTest, AfterTheSnailTheNextCharacterTakesOverOneLevelBack) {
    engine.settings().setInt(progress::kCheck, 1);
    engine.settings().setInt(progress::choosed(0), 1);
    startGame();
    engine.settings().setInt(progress::kValuePlayLevel, 5);
    UIManager::_instance->pos = {3, 4, 0};
    game().isInstance = true;
    frames(1);
    EXPECT_EQ(engine.settings().getInt(progress::kValuePlayLevel), 4);
    EXPECT_FALSE(game().isInstance);
    const auto players = engine.scene().findAllWithTag("Player");
    ASSERT_EQ(players.size(), 1u);
    EXPECT_EQ(players.front()->transform().position(), (Vec3{3, 4, 0}));
}

}  // namespace
}  // namespace engine::test
