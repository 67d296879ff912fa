// Demo and ErrorNetwork: ads and the network dialogs of the game scene, on the house ads.

#include <string>

#include <gtest/gtest.h>

#include "game/flow/demo.hpp"
#include "game/flow/shop.hpp"
#include "game/rules/progress.hpp"
#include "services/network.hpp"
#include "support/services_test_support.hpp"

namespace engine {
namespace {

const std::string kNoVideo = "Ads/NoVideoDialog";
const std::string kNoNetwork = "Ads/NoNetworkDialog";

class DemoTest : public test::ServicesTest {
  protected:
    DemoTest() {
        engine.loadSceneNow("LevelGame");
        demo = Demo::_instance.get();
    }
    Demo* demo = nullptr;
};

TEST_F(DemoTest, BannerIsRequestedHiddenThenFollowsShowAndHideAndIsReplacedWhenClosed) {
    ASSERT_NE(demo, nullptr);
    seconds(house().timing().loadSeconds);
    ASSERT_TRUE(demo->bannerview);
    EXPECT_TRUE(demo->bannerview->isLoaded());
    EXPECT_FALSE(demo->bannerview->isShown());

    demo->showBanner();
    EXPECT_TRUE(demo->bannerview->isShown());
    demo->hideBanner();
    EXPECT_FALSE(demo->bannerview->isShown());
    demo->showBanner();

    const BannerView* first = demo->bannerview.get();
    ASSERT_TRUE(press(std::string(HouseAds::kBannerName) + "/Strip/Close"));
    ASSERT_TRUE(demo->bannerview);
    EXPECT_NE(demo->bannerview.get(), first);
    seconds(house().timing().loadSeconds);
    // The new banner gets no show or hide of its own: it appears once loaded, like a platform banner.
    EXPECT_TRUE(demo->bannerview->isShown());
    int strips = 0;
    for (SceneObject* root : engine.scene().roots()) strips += root->name() == HouseAds::kBannerName;
    EXPECT_EQ(strips, 1) << "the closed banner is gone";
}

TEST_F(DemoTest, FullScreenAdShowsOnlyWhenLoadedAndIsReplacedAfterItCloses) {
    // Without the service's pacing (its own test): what the game does with a loaded ad.
    HouseAds::Timing unpaced = house().timing();
    unpaced.firstInterstitialSeconds = unpaced.interstitialGapSeconds = 0;
    house().setTiming(unpaced);
    frames(1);
    ASSERT_TRUE(demo->interstitial);
    demo->showIntertitial();  // still loading
    EXPECT_FALSE(log().contains("Show"));
    EXPECT_FALSE(demo->interstitial->isShowing());

    seconds(house().timing().loadSeconds);
    EXPECT_FALSE(log().contains("Show"));
    log().clear();  // the sign-in's lines
    demo->showIntertitial();
    EXPECT_EQ(log().lines().back().text, "Show");
    EXPECT_TRUE(demo->interstitial->isShowing());
    demo->showIntertitial();  // shown once: the showing ad is no longer loaded
    EXPECT_EQ(log().lines().size(), 1u);

    const InterstitialAd* first = demo->interstitial.get();
    ASSERT_TRUE(press(std::string(HouseAds::kInterstitialName) + "/Close"));
    EXPECT_NE(demo->interstitial.get(), first);
    EXPECT_FALSE(demo->interstitial->isLoaded());
    seconds(house().timing().loadSeconds);
    EXPECT_TRUE(demo->interstitial->isLoaded());
}

TEST_F(DemoTest, FreeVideoOfflineShowsOnlyTheNoNetworkDialog) {
    seconds(house().timing().loadSeconds);  // a video is ready
    network(engine).setOverride(NetworkReachability::NotReachable);
    demo->InternetStatus();
    frames(2);
    EXPECT_TRUE(active(kNoNetwork));
    EXPECT_FALSE(active(kNoVideo));
    EXPECT_FALSE(house().videoPlaying());
    EXPECT_FALSE(demo->CheckInternet);

    ASSERT_TRUE(press(kNoNetwork + "/Box/OK"));
    EXPECT_FALSE(active(kNoNetwork));
}

TEST_F(DemoTest, FreeVideoOnlineWithoutVideoKeepsTheNoVideoDialogUpUntilItsButton) {
    network(engine).setOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    frames(1);
    ASSERT_FALSE(ads(engine).isReady());
    demo->InternetStatus();
    EXPECT_TRUE(demo->CheckInternet);
    frames(1);
    EXPECT_TRUE(active(kNoVideo));
    EXPECT_FALSE(active(kNoNetwork));

    engine.scene().findPath(kNoVideo)->setActive(false);  // hidden by other means: back the next frame
    frames(1);
    EXPECT_TRUE(active(kNoVideo));

    ASSERT_TRUE(press(kNoVideo + "/Box/OK"));
    EXPECT_FALSE(demo->CheckInternet);
    frames(2);
    EXPECT_FALSE(active(kNoVideo));
}

TEST_F(DemoTest, ErrorNetworkHidesItsOwnDialog) {
    SceneObject* dialog = engine.scene().findPath(kNoNetwork);
    dialog->setActive(true);
    ASSERT_TRUE(dialog->sendMessage("Deactive"));
    EXPECT_FALSE(dialog->activeSelf());
}

struct VideoEnd {
    const char* what;
    bool skip;
    const char* line;
};

class DemoVideoTest : public DemoTest, public ::testing::WithParamInterface<VideoEnd> {
  protected:
    // A finished video hands its reward to the shop.
    DemoVideoTest() { engine.scene().create("Shop").addComponent<Shop>(); }
};

TEST_P(DemoVideoTest, LogsHowTheRewardedVideoEnded) {
    network(engine).setOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
    seconds(house().timing().loadSeconds);
    log().clear();  // the sign-in's lines
    demo->InternetStatus();
    ASSERT_TRUE(house().videoPlaying());
    if (GetParam().skip)
        ASSERT_TRUE(press(std::string(HouseAds::kVideoName) + "/Skip"));
    else
        seconds(house().timing().videoSeconds);
    frames(2);
    ASSERT_EQ(log().lines().size(), 1u);
    EXPECT_EQ(log().lines()[0].text, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Ends, DemoVideoTest,
                         ::testing::Values(VideoEnd{"finished", false, "The ad was successfully shown."},
                                           VideoEnd{"skipped", true,
                                                    "The ad was skipped before reaching the end."}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(DemoTest, VideoOfTheWholeServiceWhileThePlacementReloadsFails) {
    seconds(house().timing().loadSeconds);
    demo->ShowVideoAD();
    ASSERT_TRUE(press(std::string(HouseAds::kVideoName) + "/Skip"));
    frames(2);
    log().clear();
    // The default placement is ready, the game's own is still loading its next video.
    ASSERT_TRUE(ads(engine).isReady());
    ASSERT_FALSE(ads(engine).isReady(Demo::rewardedVideo));
    demo->ShowVideoAD();
    frames(2);
    EXPECT_TRUE(log().contains("The ad failed to be shown."));
    EXPECT_EQ(log().count(LogLevel::Error), 1u);
}

TEST_F(DemoTest, ShowVideoWithoutTheDisplayServicesVideoRaisesTheNoVideoDialog) {
    demo->ShowVideo();
    EXPECT_TRUE(demo->CheckInternet);
}

TEST_F(DemoTest, KeepsItsObjectAcrossSceneLoadsAndTheFirstKeepsTheSlot) {
    SceneObject* ads = &demo->object();
    engine.registerScene("Menu", [](Engine&) {});
    frames(1);
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    frames(1);
    EXPECT_EQ(Demo::_instance.get(), demo);
    EXPECT_EQ(engine.scene().findPath("Ads"), ads);
    EXPECT_TRUE(demo->CheckNoloadVideoDialog) << "the dialogs ride along";

    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    frames(1);
    int demos = 0;
    for (SceneObject* root : engine.scene().roots()) demos += root->getComponent<Demo>() != nullptr;
    EXPECT_EQ(demos, 1) << "the newcomer leaves";
    EXPECT_EQ(Demo::_instance.get(), demo);
}

// A scene reload used to pop up a video from the newcomer, whose result then went nowhere.
TEST_F(DemoTest, AReloadOffersNoVideoAndAFinishedOneAlwaysPays) {
    seconds(house().timing().loadSeconds);
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));  // a second Demo wakes with a video ready
    frames(1);
    EXPECT_FALSE(house().videoPlaying()) << "nobody asked for a video";

    // A video shown by an ads object that then leaves still reaches the one that stays.
    SceneObject& leaving = engine.scene().create("LeavingAds");
    Demo& newcomer = leaving.addComponent<Demo>();
    newcomer.ShowRewardedAd();
    ASSERT_TRUE(house().videoPlaying());
    frames(2);  // it leaves before its first frame ends
    ASSERT_TRUE(engine.scene().findPath("LeavingAds") == nullptr);
    for (int i = 0; i < 1800 && house().videoPlaying(); ++i) frames(1);
    frames(2);  // the result comes a frame later
    EXPECT_TRUE(log().contains("The ad was successfully shown."));
    seconds(0.6f);
    EXPECT_EQ(engine.settings().getInt(progress::kSnail), 2);
}

class DemoWithoutSettingsTest : public test::ServicesTest {
  protected:
    DemoWithoutSettingsTest() : ServicesTest(assets.path()) {}
    static inline test::AssetsWithSettings assets{R"({"bannerAdUnit": 7})"};
};

TEST_F(DemoWithoutSettingsTest, MissingAdUnitsAreLoggedAndTheAdsStayAway) {
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    frames(1);
    Demo* demo = Demo::_instance.get();
    ASSERT_NE(demo, nullptr);
    EXPECT_FALSE(demo->bannerview);
    EXPECT_FALSE(demo->interstitial);
    EXPECT_TRUE(log().contains("'bannerAdUnit'"));
    EXPECT_TRUE(log().contains("'interstitialAdUnit'"));
    demo->showBanner();
    demo->hideBanner();
    demo->showIntertitial();
    EXPECT_FALSE(log().contains("Show"));
}

}  // namespace
}  // namespace engine
