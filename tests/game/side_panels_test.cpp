// The side panels of the game-over panel in the real game scene: the snail button (a snail run, or the
// snail shop when none is owned), the character panel and the map zoom.

#include <cmath>

#include <gtest/gtest.h>

#include "autoplay/autoplay.hpp"
#include "engine/camera.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/character.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/rotation_camera.hpp"
#include "support/side_panels_support.hpp"

namespace engine::test {
namespace {

// Plays the game-over panel as a player would: a test enters a level, makes the runner fall so the
// panel opens, taps a card button and steps the scene by frames or seconds before it checks what
// changed. A press is followed through the panel's objects and animator flags, the saved settings
// and the singletons behind `_instance`, which must agree with each other. The order matters, as
// the card can be tapped only after the fall, and delayed changes are checked on both sides of
// their moment. Presses that the card refuses are also sent straight to the handler, so the
// handler's own guard is tested too.
class SidePanelsTest : public GameOverPanelTest {};

// ---- The snail button ----

struct SnailPress {
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* what;
    int owned;
    // The saved count after the press. It drops by one only when a run starts: 3 becomes 2, while
    // 0 and -1 both end as 0.
    int left;
    bool snailRun;
    bool shopOpen;
};

class SnailButtonTest : public GameOverPanelTest, public ::testing::WithParamInterface<SnailPress> {};

// One press has two outcomes, picked by the count: with a snail owned it starts a run, otherwise
// it opens the shop. Each row of the table sets exactly one of the two flags.
TEST_P(SnailButtonTest, SpendsASnailOrOpensTheShopAndANegativeCountReadsAsNone) {
    const SnailPress& c = GetParam();
    enterLevel(c.owned);
    // Named before the fall, so the press has a level to build again; the snail-run branch then
    // expects a single object tagged Level, which fails if the old one is left beside the new.
    GameManager::_instance->levelToLoadAgain = "Level7";
    fall();
    // Read before the press, so the snail is compared with the place held at the fall and not with
    // anything the press itself changes. Only x is compared.
    const Vec3 start = screens().pos;
    ASSERT_TRUE(tap(card(kSnail)));
    frames(1);

    // The count lives in two places, the save and the shop's own copy, and a press has to leave
    // both the same.
    EXPECT_EQ(savedSnails(), c.left);
    EXPECT_EQ(shop().snailValue, std::max(c.left, 0));
    CharacterSnail* snail = CharacterSnail::_instance.get();
    EXPECT_EQ(snail != nullptr, c.snailRun);
    EXPECT_EQ(shown(state(1)), c.shopOpen);
    EXPECT_EQ(panelAnimator().getBool("Snail"), c.shopOpen);
    if (c.snailRun) {
        EXPECT_EQ(snail->object().name(), "OcSen");
        EXPECT_FLOAT_EQ(snail->transform().position().x, start.x);
        // The snail is not an extra beside the runner: the controller singleton must now belong to
        // the snail's own object.
        EXPECT_EQ(PlayerController::_instance->object().name(), "OcSen");
        EXPECT_EQ(countTagged("Level"), 1) << "the level is built again for the snail";
        EXPECT_FALSE(shown(card(kPlayAgain))) << "no retry while the snail takes over";
        // Face 0 is for no snails and face 1 for a count, and exactly one may show. Starting with
        // 1 leaves 0, so face 0 shows although the run has just begun; starting with 3 leaves 2,
        // so face 1 shows.
        EXPECT_EQ(shown(shop().buttonSnail[0]), c.left == 0) << "the snail button's no-snail face";
        EXPECT_EQ(shown(shop().buttonSnail[1]), c.left > 0) << "the snail button's count face";
        EXPECT_EQ(shop().snailText->text(), std::to_string(c.left));
        // The panel fades out over this time, so it is checked a little past the end.
        run(screens().timerDeactiveGameOver + 0.1f);
        EXPECT_FALSE(shown(screens().GameOverShownPanel));
    }
    if (c.shopOpen) {
        run(0.3f);  // the shop unfolds
        EXPECT_TRUE(tappable(shopPart("Buy")));
        EXPECT_TRUE(tappable(shopPart("Video")));
        // Stops at kShop because the home button is the one card button that stays while the shop
        // is open. The cast relies on the enum values following one another.
        for (int k = kPlayAgain; k <= kShop; ++k)
            EXPECT_FALSE(shown(card(static_cast<CardButton>(k)))) << "card button " << k;
        EXPECT_TRUE(tappable(card(kHome))) << "element 5 stays on the shop";
        EXPECT_FALSE(screens().GameOverText->enabled());
        EXPECT_TRUE(shown(screens().ScoreIMAGE));
        EXPECT_FALSE(shown(screens().zoomMap));
    }
    if (!c.snailRun && !c.shopOpen) {
        for (int k = kPlayAgain; k <= kHome; ++k) EXPECT_TRUE(shown(card(static_cast<CardButton>(k))));
        EXPECT_TRUE(screens().GameOverText->enabled());
    }
}

// 1 is the edge where the last snail is spent, and -1 shows that a broken save opens the shop
// instead of starting a run.
INSTANTIATE_TEST_SUITE_P(Counts, SnailButtonTest,
                         ::testing::Values(SnailPress{"one", 1, 0, true, false},
                                           SnailPress{"three", 3, 2, true, false},
                                           SnailPress{"none", 0, 0, false, true},
                                           SnailPress{"negative", -1, 0, false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// The first press takes the count from 3 to 2. A second one that got through would leave 1 and put
// two objects tagged Player in the scene.
TEST_F(SidePanelsTest, ASecondPressWhileThePanelFadesSpendsNoSecondSnail) {
    enterLevel(3);
    GameManager::_instance->levelToLoadAgain = "Level7";
    fall();
    ASSERT_TRUE(tap(card(kSnail)));
    frames(2);
    EXPECT_FALSE(tap(card(kSnail))) << "once a run is booked the card takes no presses";
    screens().GetSnail();  // a press that reaches the handler anyway
    frames(2);
    EXPECT_EQ(savedSnails(), 2);
    EXPECT_EQ(countTagged("Player"), 1) << "one snail";
}

// Here the retry was booked first, so the snail press must cost nothing: the count stays 3, and no
// snail joins the character already placed.
TEST_F(SidePanelsTest, SnailWhileTheCardFadesAfterPlayAgainStartsNoSecondRun) {
    enterLevel(3);
    GameManager::_instance->levelToLoadAgain = "Level7";
    fall();
    ASSERT_TRUE(tap(card(kPlayAgain)));
    frames(5);  // the retry has placed its character; the card is still fading
    EXPECT_FALSE(tap(card(kSnail))) << "once a retry is booked the card takes no presses";
    screens().GetSnail();  // a press that reaches the handler anyway
    run(1.0f);
    EXPECT_EQ(savedSnails(), 3);
    EXPECT_EQ(countTagged("Player"), 1) << "the retry's runner alone";
}

// The flags and buttons are checked straight after the tap, before the test steps any time, so
// Back must restore the card at once and not at the end of the folding.
TEST_F(SidePanelsTest, BackFromTheShopRestoresTheCardAndLeavesTheShopFolded) {
    enterLevel(0);
    fall();
    ASSERT_TRUE(tap(card(kSnail)));
    run(0.3f);
    ASSERT_TRUE(tap(shopPart("Back")));
    EXPECT_FALSE(panelAnimator().getBool("Snail"));
    EXPECT_TRUE(screens().GameOverText->enabled());
    EXPECT_TRUE(screens().ZoomBT->interactable);
    for (int k = kPlayAgain; k <= kHome; ++k) EXPECT_TRUE(shown(card(static_cast<CardButton>(k))));
    run(0.3f);
    // The sub-panel is switched on again a frame later, but stays folded away: nothing of it can be hit.
    EXPECT_TRUE(state(1).activeSelf());
    // The sub-panel's active switch does not tell whether the shop is open, so what can be tapped
    // is checked instead.
    EXPECT_FALSE(tappable(shopPart("Buy")));
    EXPECT_TRUE(tappable(card(kSnail)));
    EXPECT_TRUE(tappable(card(kPlayAgain)));
}

// With 2 snails owned the snail button would start a run; this button must neither spend one nor
// create a snail.
TEST_F(SidePanelsTest, TheShopButtonOpensTheShopEvenWithSnailsOwned) {
    enterLevel(2);
    fall();
    ASSERT_TRUE(tap(card(kShop)));
    run(0.3f);
    EXPECT_TRUE(tappable(shopPart("Buy")));
    EXPECT_EQ(savedSnails(), 2);
    EXPECT_EQ(CharacterSnail::_instance.get(), nullptr);
}

// Home is pressed with the shop still open, so Back never gets to reset the panel. The next fall
// must still show the whole card and no shop.
TEST_F(SidePanelsTest, HomeFromTheShopThenAFallOpensThePanelInItsMainState) {
    enterLevel(0);
    fall();
    ASSERT_TRUE(tap(card(kSnail)));
    run(0.3f);
    ASSERT_TRUE(tap(card(kHome)));
    frames(2);
    pressLevel(7);
    run(0.3f);
    fall();
    for (int k = kPlayAgain; k <= kHome; ++k) EXPECT_TRUE(tappable(card(static_cast<CardButton>(k)))) << k;
    EXPECT_FALSE(shown(state(1)));
    EXPECT_TRUE(screens().GameOverText->enabled());
}

// A whole snail run on a real level: the snail plays it (the autoplay player taps for it) and hands the run
// back to the chosen character at the finish.
TEST_F(SidePanelsTest, SnailRunPlaysTheLevelAndHandsBackToTheChosenCharacter) {
    // The settings are written before startGame, so the game starts from them.
    SettingsStore& settings = engine.settings();
    settings.setInt(progress::kHelpPanel, 1);
    settings.setInt(progress::kValueMaxLevel, 2);
    settings.setInt(progress::kCheck, 1);
    settings.setInt(progress::choosed(2), 1);
    settings.setInt(progress::kSnail, 1);
    settings.setInt(progress::unlocked(0), 1);  // no character swap on the way
    startGame();
    pressLevel(2);
    run(0.5f);
    // Fixes who was running before the snail, so the same name at the end proves a return to the
    // chosen character.
    ASSERT_EQ(PlayerController::_instance->object().name(), "2");
    fall();
    ASSERT_TRUE(tap(card(kSnail)));
    frames(1);
    ASSERT_NE(CharacterSnail::_instance.get(), nullptr);
    EXPECT_EQ(settings.getInt(progress::kSnail), 0);

    // Switched on only once the snail exists, since the fall before it must not be played away,
    // and off again before the last fall.
    autoplay(engine).setEnabled(true);
    Vec3 last;
    PlayerController* back = nullptr;
    // Ends at the hand-over, or after 7200 frames so that a stuck snail fails the test instead of
    // hanging it.
    for (int frame = 0; frame < 120 * 60 && !back; ++frame) {
        // Read before the frame is stepped, because the snail may be gone after it; `last` thus
        // keeps its final known place.
        if (CharacterSnail* snail = CharacterSnail::_instance.get()) last = snail->transform().position();
        engine.frame(kFrame);
        PlayerController* player = PlayerController::_instance.get();
        // A controller without the snail component is the character taking over. The singleton may
        // be empty, so it is tested first.
        if (player && !player->object().getComponent<CharacterSnail>()) back = player;
        // The panel fades for `timerDeactiveGameOver` seconds; showing again afterwards means a fall.
        if (frame > 60) {
            ASSERT_FALSE(shown(screens().GameOverShownPanel)) << "the snail fell at frame " << frame;
        }
    }
    autoplay(engine).setEnabled(false);
    ASSERT_NE(back, nullptr) << "the snail never reached the finish";
    EXPECT_GT(autoplay(engine).taps(), 0) << "the snail was steered by taps";
    EXPECT_EQ(CharacterSnail::_instance.get(), nullptr);
    EXPECT_EQ(back->object().name(), "2");
    const Vec3 at = back->transform().position();
    // The tolerance covers what the snail may still move in the hand-over frame, after `last` was
    // read.
    EXPECT_LT(std::hypot(at.x - last.x, at.y - last.y), 0.2f) << "placed where the snail stopped";
    run(0.5f);
    EXPECT_NE(PlayerController::_instance.get(), nullptr);

    // The next fall shows the play-again button the snail run had hidden.
    fall();
    EXPECT_TRUE(tappable(card(kPlayAgain)));
}

// ---- The character panel ----

TEST_F(SidePanelsTest, CharacterPanelOpensOverTheCardAndClosesWithItsBackButton) {
    enterLevel(0);
    fall();
    ASSERT_TRUE(tap(card(kCharacters)));
    EXPECT_TRUE(shown(state(0)));
    EXPECT_FALSE(shown(screens().ScoreIMAGE));
    EXPECT_FALSE(shown(screens().zoomMap));
    EXPECT_TRUE(panelAnimator().getBool("Character"));
    // 0.35 s is just before the 0.4 s mark and the next 0.1 s passes it, so both an early and a
    // late hiding fail.
    run(0.35f);
    EXPECT_TRUE(shown(card(kHome))) << "the buttons go 0.4 s later";
    run(0.1f);
    for (int k = kPlayAgain; k <= kHome; ++k) EXPECT_FALSE(shown(card(static_cast<CardButton>(k))));
    EXPECT_TRUE(tappable(*state(0).child("3")));

    ASSERT_TRUE(tap(*state(0).child("Back")));
    EXPECT_FALSE(panelAnimator().getBool("Character"));
    EXPECT_TRUE(shown(screens().ScoreIMAGE));
    for (int k = kPlayAgain; k <= kHome; ++k) EXPECT_TRUE(shown(card(static_cast<CardButton>(k))));
    run(0.55f);
    EXPECT_TRUE(shown(state(0))) << "the panel goes 0.6 s later";
    run(0.1f);
    EXPECT_FALSE(shown(state(0)));
    run(0.3f);
    EXPECT_TRUE(tappable(card(kPlayAgain)));
}

// Back comes at 0.1 s, while the hiding due at 0.4 s is still pending. If that were not dropped,
// it would take away the buttons Back has just restored.
TEST_F(SidePanelsTest, ClosingTheCharacterPanelBeforeTheButtonsGoKeepsThem) {
    enterLevel(0);
    fall();
    ASSERT_TRUE(tap(card(kCharacters)));
    run(0.1f);
    ASSERT_TRUE(tap(*state(0).child("Back")));
    run(0.8f);  // past the buttons' 0.4 s and the panel's 0.6 s
    EXPECT_FALSE(shown(state(0)));
    for (int k = kPlayAgain; k <= kHome; ++k) EXPECT_TRUE(tappable(card(static_cast<CardButton>(k)))) << k;
}

struct Leaving {
    const char* what;
    bool checkRandom;
    bool checkFace;
    // Expects the saved random number to be replaced on leaving.
    bool draws;    // a new random pick (and no refresh)
    bool refresh;  // the chosen face and a refresh of the choice
};

class CharacterPanelLeaveTest : public GameOverPanelTest, public ::testing::WithParamInterface<Leaving> {};

TEST_P(CharacterPanelLeaveTest, LeavingSettlesTheChoice) {
    const Leaving& c = GetParam();
    engine.settings().setInt(progress::choosed(3), 1);
    enterLevel(0);
    engine.settings().setInt(progress::kCheck, 2);
    fall();
    CharacterManager& roster = *CharacterManager::_instance.get();
    ASSERT_TRUE(tap(card(kCharacters)));
    // Set after the panel has opened and just before Back, so leaving acts on exactly this pair of
    // flags.
    roster.CheckRandom = c.checkRandom;
    roster.checkFace = c.checkFace;
    screens().CheckRandomSpawn = true;
    // 11 is a marker that no draw here can give: the draw yields 0 or 3, so a value still at 11
    // means none took place.
    engine.settings().setInt(progress::kRandomNumber, 11);
    const size_t pool = roster._gameObjlist.size();
    ASSERT_GT(pool, 0u);

    ASSERT_TRUE(tap(*state(0).child("Back")));
    const int drawn = engine.settings().getInt(progress::kRandomNumber);
    EXPECT_EQ(drawn == 0 || drawn == 3, c.draws) << drawn;
    // A refresh adds to this list, so growth past the size noted before Back is the sign that one
    // ran.
    EXPECT_EQ(roster._gameObjlist.size() > pool, c.refresh);
    // Set to true above; a refresh clears it, and the other two ways of leaving keep it.
    EXPECT_EQ(screens().CheckRandomSpawn, !c.refresh);
    // A draw must also clear checkFace. This bites in the "random" row, which starts with both
    // flags on and so shows that random wins over the face.
    EXPECT_FALSE(roster.checkFace && c.draws);
}

INSTANTIATE_TEST_SUITE_P(Modes, CharacterPanelLeaveTest,
                         ::testing::Values(Leaving{"random", true, true, true, false},
                                           Leaving{"face", false, true, false, true},
                                           Leaving{"neither", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---- The map zoom ----

TEST_F(SidePanelsTest, MapZoomOutAndBackIn) {
    enterLevel(0);
    fall();
    ChangeColorCamera& colors = *ChangeColorCamera::_instance.get();
    Camera& camera = *RotationCamera::_instance->mainCamera;
    SceneObject& zoomBack = *screens().GameOverShownPanel->child("ZoomBack");
    EXPECT_FALSE(tappable(zoomBack));

    ASSERT_TRUE(tap(card(kZoomMap)));
    // The two zoom flags swap on each press and are never on together, since they pull the view
    // size opposite ways.
    EXPECT_TRUE(screens().isSHOW);
    EXPECT_TRUE(colors.isZoomOut);
    EXPECT_FALSE(colors.isZoomIn);
    EXPECT_TRUE(panelAnimator().getBool("ZoomMapBool"));
    for (int k = kPlayAgain; k <= kHome; ++k) EXPECT_FALSE(shown(card(static_cast<CardButton>(k))));
    run(0.05f);
    EXPECT_TRUE(shown(screens().ScoreIMAGE)) << "the score picture goes 0.1 s later";
    run(0.1f);
    EXPECT_FALSE(shown(screens().ScoreIMAGE));
    // Gives the eased view size time to settle at 18; the way back to 10 is checked after 0.45 s
    // in all.
    run(2.0f);
    EXPECT_NEAR(camera.size(), 18, 0.01f) << "zoomed out over the level";
    EXPECT_TRUE(tappable(zoomBack));

    ASSERT_TRUE(tap(zoomBack));
    EXPECT_FALSE(screens().isSHOW);
    EXPECT_TRUE(colors.isZoomIn);
    EXPECT_FALSE(colors.isZoomOut);
    EXPECT_FALSE(panelAnimator().getBool("ZoomMapBool"));
    for (int k = kPlayAgain; k <= kHome; ++k) EXPECT_TRUE(shown(card(static_cast<CardButton>(k))));
    // The same delay of 0.1 s holds on the way back, so the picture is still hidden at 0.05 s and
    // shown at 0.15 s.
    run(0.05f);
    EXPECT_FALSE(shown(screens().ScoreIMAGE));
    run(0.1f);
    EXPECT_TRUE(shown(screens().ScoreIMAGE));
    run(0.3f);
    EXPECT_NEAR(camera.size(), 10, 0.01f);
    EXPECT_FALSE(tappable(zoomBack));
    EXPECT_TRUE(tappable(card(kZoomMap)));
}

}  // namespace
}  // namespace engine::test
