// The snail shop in the real game scene: the count on the snail button, buying snails with diamonds, and the
// reward of a rewarded video handed over through the shop's own frame.

#include <algorithm>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "backends/desktop/house_ads.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/demo.hpp"
#include "game/parts/score_manager.hpp"
#include "services/ads.hpp"
#include "services/network.hpp"
#include "support/side_panels_support.hpp"

namespace engine::test {
namespace {

class ShopTest : public GameOverPanelTest {
  protected:
    /// Falls and opens the shop from the card.
    void openShop() {
        fall();
        ASSERT_TRUE(tap(card(kShop)));
        run(0.3f);
    }
    HouseAds& house() { return static_cast<HouseAds&>(ads(engine)); }
    std::string diamondLabel() { return ScoreManager::_instance->diamondText->text(); }
    // The snail button's faces, by their own switch (the button itself is hidden while the shop is open).
    bool face(size_t index) { return shop().buttonSnail.at(index)->activeSelf(); }
    bool countFace() { return face(1) && !face(0); }
    bool noSnailFace() { return face(0) && !face(1); }
};

struct Saved {
    int snails;
    int copy;
    bool count;
};

class ShopStartTest : public ShopTest, public ::testing::WithParamInterface<Saved> {};

TEST_P(ShopStartTest, StartsFromTheSavedCount) {
    enterLevel(GetParam().snails);
    EXPECT_EQ(shop().snailValue, GetParam().copy);
    // A negative count reads as none.
    EXPECT_EQ(savedSnails(), std::max(GetParam().snails, 0)) << "the start saves nothing";
    if (GetParam().count) {
        EXPECT_TRUE(countFace());
        EXPECT_EQ(shop().snailText->text(), std::to_string(GetParam().snails));
    } else if (GetParam().snails == 0) {
        EXPECT_TRUE(noSnailFace());
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, ShopStartTest,
                         ::testing::Values(Saved{0, 0, false}, Saved{1, 1, true}, Saved{7, 7, true},
                                           Saved{-2, 0, false}));

struct Purchase {
    const char* what;
    int diamonds;
    int snails;
    int diamondsLeft;
    int snailsAfter;
    const char* walletBefore;
    const char* walletAfter;
    const char* noteAfter;  // what the panel says after the press
};

class ShopBuyTest : public ShopTest, public ::testing::WithParamInterface<Purchase> {};

// The shop shows what the player holds, takes a purchase only with enough diamonds (the button is off
// under 200) and says what the press did or why it could not be done.
TEST_P(ShopBuyTest, BuysTwoSnailsForTwoHundredDiamonds) {
    const Purchase& c = GetParam();
    enterLevel(c.snails, c.diamonds);
    openShop();
    auto text = [&](const char* part) { return shopPart(part).getComponent<Text>()->text(); };
    const bool enough = c.diamonds >= Shop::kPrice;
    EXPECT_EQ(text("Wallet"), c.walletBefore);
    EXPECT_EQ(shopPart("Buy").getComponent<Button>()->interactable, enough);
    EXPECT_EQ(text("Note"), enough ? "" : "Not enough diamonds: " + std::to_string(c.diamonds) + " of 200");
    EXPECT_EQ(tap(shopPart("Buy")), enough);
    if (!enough) shop().MinusDiamond();  // a press that reaches the handler anyway
    frames(1);
    EXPECT_EQ(engine.settings().getInt(progress::kDiamondTotal), c.diamondsLeft);
    EXPECT_EQ(savedSnails(), c.snailsAfter);
    EXPECT_EQ(shop().snailValue, c.snailsAfter);
    EXPECT_EQ(diamondLabel(), "<size=36>Total: " + std::to_string(c.diamondsLeft));
    EXPECT_EQ(text("Wallet"), c.walletAfter);
    EXPECT_EQ(text("Note"), c.noteAfter);
    EXPECT_EQ(shopPart("Buy").getComponent<Button>()->interactable, c.diamondsLeft >= Shop::kPrice);
    if (c.snailsAfter > 0) {
        EXPECT_TRUE(countFace());
        EXPECT_EQ(shop().snailText->text(), std::to_string(c.snailsAfter));
    } else {
        EXPECT_TRUE(noSnailFace());
    }
    frames(2);
    EXPECT_TRUE(tappable(shopPart("Buy"))) << "the shop stays open";
}

INSTANTIATE_TEST_SUITE_P(
    Diamonds, ShopBuyTest,
    ::testing::Values(Purchase{"exactly200", 200, 0, 0, 2, "You have 200 diamonds and 0 snails",
                               "You have 0 diamonds and 2 snails", "Bought 2 snails!"},
                      Purchase{"just199", 199, 0, 199, 0, "You have 199 diamonds and 0 snails",
                               "You have 199 diamonds and 0 snails", "Not enough diamonds: 199 of 200"},
                      Purchase{"just199WithSnails", 199, 1, 199, 1, "You have 199 diamonds and 1 snail",
                               "You have 199 diamonds and 1 snail", "Not enough diamonds: 199 of 200"},
                      Purchase{"plenty", 450, 1, 250, 3, "You have 450 diamonds and 1 snail",
                               "You have 250 diamonds and 3 snails", "Bought 2 snails!"}),
    [](const auto& info) { return std::string(info.param.what); });

// The confirmation belongs to the visit: the shop opened again says nothing of the last purchase.
TEST_F(ShopTest, TheConfirmationGoesWithThePanel) {
    enterLevel(0, 500);
    openShop();
    ASSERT_TRUE(tap(shopPart("Buy")));
    frames(1);
    EXPECT_EQ(shopPart("Note").getComponent<Text>()->text(), "Bought 2 snails!");
    ASSERT_TRUE(tap(shopPart("Back")));
    run(0.5f);
    ASSERT_TRUE(tap(card(kShop)));
    run(0.3f);
    EXPECT_EQ(shopPart("Note").getComponent<Text>()->text(), "");
    EXPECT_EQ(shopPart("Wallet").getComponent<Text>()->text(), "You have 300 diamonds and 2 snails");
}

TEST_F(ShopTest, ShopLabels) {
    enterLevel(0);
    openShop();
    EXPECT_EQ(shopPart("Title").getComponent<Text>()->text(), "Get more snails");
    EXPECT_EQ(shopPart("Price").getComponent<Text>()->text(), "200");
    EXPECT_EQ(shopPart("Buy").child("Text")->getComponent<Text>()->text(), "Buy 2 snails");
    EXPECT_EQ(state(2).child("Title")->getComponent<Text>()->text(), "+2 snails!");
}

TEST_F(ShopTest, AWatchedVideoGrantsTwoSnailsThroughTheShopsFrameThenTheCardReturns) {
    network(engine).setOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    enterLevel(0);
    run(house().timing().loadSeconds + 0.1f);  // a video is ready
    openShop();
    ASSERT_TRUE(tap(shopPart("Video")));
    ASSERT_TRUE(house().videoPlaying());
    for (int i = 0; i < 600 && !logged("The ad was successfully shown."); ++i) frames(1);
    ASSERT_TRUE(logged("The ad was successfully shown."));

    run(0.45f);
    EXPECT_EQ(savedSnails(), 0) << "the reward waits half a second";
    EXPECT_TRUE(noSnailFace());
    run(0.1f);
    EXPECT_EQ(savedSnails(), 2);
    EXPECT_EQ(shop().snailValue, 2);
    EXPECT_FALSE(shop().IsloadVideo);
    EXPECT_TRUE(countFace());
    EXPECT_EQ(shop().snailText->text(), "2");
    EXPECT_TRUE(panelAnimator().getBool("SnailEarned"));
    EXPECT_TRUE(shown(state(2)));
    EXPECT_FALSE(shown(state(1)));

    run(1.9f);
    EXPECT_TRUE(shown(state(2))) << "the snail-earned panel shows for 2 s";
    run(0.2f);
    EXPECT_FALSE(shown(state(1)));
    EXPECT_FALSE(shown(state(2)));
    EXPECT_FALSE(panelAnimator().getBool("SnailEarned"));
    EXPECT_FALSE(panelAnimator().getBool("Snail"));
    EXPECT_TRUE(panelAnimator().getBool("SetSnail"));
    EXPECT_TRUE(screens().GameOverText->enabled());
    run(0.4f);  // the card comes back
    for (int k = kPlayAgain; k <= kHome; ++k) EXPECT_TRUE(tappable(card(static_cast<CardButton>(k)))) << k;
}

TEST_F(ShopTest, ASkippedVideoGrantsNothing) {
    network(engine).setOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    enterLevel(0);
    run(house().timing().loadSeconds + 0.1f);
    openShop();
    ASSERT_TRUE(tap(shopPart("Video")));
    SceneObject* skip = engine.scene().find(std::string(HouseAds::kVideoName) + "/Skip");
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(skip->getComponent<Button>()->press());
    run(1.0f);
    EXPECT_EQ(savedSnails(), 0);
    EXPECT_FALSE(shown(state(2)));
}

TEST_F(ShopTest, RewardsWaitingTogetherMergeIntoOneGrant) {
    enterLevel(0);
    Demo& demo = *Demo::_instance.get();
    demo.startSequence(Shop::Video());
    demo.startSequence(Shop::Video());
    run(0.6f);
    EXPECT_EQ(savedSnails(), 2);
}

// A finished video always pays: a scene load during the half second hands the reward to the new shop.
TEST_F(ShopTest, ARewardWhoseShopIsGoneGoesToTheShopNowLoaded) {
    enterLevel(0);
    Demo& demo = *Demo::_instance.get();  // survives the scene load below
    demo.startSequence(Shop::Video());
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    run(0.6f);
    EXPECT_EQ(savedSnails(), 2);
    EXPECT_EQ(shop().snailValue, 2);
}

// Escape to the menu right after a video: the reward still pays, and that is no error.
TEST_F(ShopTest, ARewardWithNoShopInTheSceneGoesToTheSaveQuietly) {
    enterLevel(0);
    Demo& demo = *Demo::_instance.get();
    demo.startSequence(Shop::Video());
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    run(0.6f);
    EXPECT_EQ(savedSnails(), 2);
    EXPECT_EQ(log().count(LogLevel::Error), 0u);
}

// A saved count at the top of the int range stays there whichever way the reward is paid.
TEST_F(ShopTest, ARewardNeverWrapsTheSavedCount) {
    for (const char* scene : {"LevelGame", "Menu"}) {
        enterLevel(0);
        engine.settings().setInt(progress::kSnail, std::numeric_limits<int>::max() - 1);
        shop().snailValue = std::numeric_limits<int>::max() - 1;
        Demo::_instance.get()->startSequence(Shop::Video());
        if (std::string_view(scene) == "Menu") {
            ASSERT_TRUE(engine.loadSceneNow("Menu"));
        }
        run(0.6f);
        EXPECT_EQ(savedSnails(), std::numeric_limits<int>::max()) << scene;
        ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    }
}

}  // namespace
}  // namespace engine::test
