// The desktop house ads: banner, full-screen ad and rewarded video, as engine UI.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backends/desktop/desktop_services.hpp"
#include "backends/desktop/house_ads.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/widgets.hpp"
#include "services/ads.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

// Drives the desktop ads through the engine's ad service and checks them as a player meets them,
// by finding their screens and buttons in the scene by path. The fixture installs the desktop
// services before each test body, and ads load, count down and report only as frames run. A test
// therefore asks for an ad, lets enough frames pass, shows it and presses a button. Callbacks
// write into locals of the test, which outlive the frames run there.
class HouseAdsTest : public test::HeadlessTest {
  protected:
    HouseAdsTest() { installDesktopServices(engine); }
    // The cast is unchecked and holds only because the constructor has installed the desktop
    // services, whose ads are a HouseAds.
    HouseAds& house() { return static_cast<HouseAds&>(ads(engine)); }
    /// Runs frames for `seconds` of real time.
    void seconds(float s) { frames(static_cast<int>(s / test::kFrame) + 3); }
    // Null means either that nothing has this path or that the object there carries no Button.
    Button* button(const std::string& path) {
        SceneObject* o = engine.scene().find(path);
        return o ? o->getComponent<Button>() : nullptr;
    }
};

/// The timing without the full-screen pacing, for tests of what an ad does once loaded.
HouseAds::Timing unpaced(HouseAds::Timing timing) {
    // Only the two waits before a full-screen ad go to zero; load and video times stay, so tests
    // can still see an ad that is not loaded yet.
    timing.firstInterstitialSeconds = 0;
    timing.interstitialGapSeconds = 0;
    return timing;
}

// A full-screen ad respects the player: none is loaded in the first ten minutes of play, and after one is
// shown the next waits five minutes, however early and often the game asks.
TEST_F(HouseAdsTest, FullScreenAdsWaitTenMinutesThenFiveBetweenThemselves) {
    const HouseAds::Timing& timing = house().timing();
    EXPECT_EQ(timing.firstInterstitialSeconds, 600.0f);
    EXPECT_EQ(timing.interstitialGapSeconds, 300.0f);
    auto first = ads(engine).createInterstitial("unit");
    first->loadAd({});
    // The helper adds three frames to the 599 seconds, which still ends short of 600; the 1.5
    // seconds that follow carry the clock to about 600.5.
    seconds(599);
    EXPECT_FALSE(first->isLoaded()) << "loaded in the first ten minutes";
    seconds(1.5f);
    ASSERT_TRUE(first->isLoaded());
    seconds(120);  // the ad waits, loaded, for the game to show it
    first->show();
    // No frame runs between show() and this press, so the Close button has to exist as soon as
    // show() returns.
    ASSERT_TRUE(button(std::string(HouseAds::kInterstitialName) + "/Close")->press());

    auto second = ads(engine).createInterstitial("unit");
    second->loadAd({});
    // About 720 seconds have passed by now, so the ten-minute rule is already met and only the
    // five-minute gap can hold this ad back.
    seconds(299);
    EXPECT_FALSE(second->isLoaded()) << "loaded within five minutes of the last one";
    seconds(1.5f);
    EXPECT_TRUE(second->isLoaded());
}

TEST_F(HouseAdsTest, BannerShowsOnceLoadedUnlessHiddenFirstAndReportsItsClose) {
    auto shown = ads(engine).createBanner("unit", AdSize::SmartBanner, AdPosition::Bottom);
    auto hidden = ads(engine).createBanner("unit", AdSize::SmartBanner, AdPosition::Bottom);
    ASSERT_TRUE(shown && hidden);
    shown->loadAd({});
    hidden->loadAd({});
    // Hiding comes before loading ends, so the banner has to remember it: it becomes loaded below
    // yet stays off the screen until show().
    hidden->hide();
    frames(1);
    EXPECT_FALSE(shown->isLoaded());
    EXPECT_FALSE(shown->isShown());

    seconds(house().timing().loadSeconds);
    EXPECT_TRUE(shown->isLoaded());
    EXPECT_TRUE(shown->isShown());
    EXPECT_TRUE(hidden->isLoaded());
    EXPECT_FALSE(hidden->isShown());
    hidden->show();
    EXPECT_TRUE(hidden->isShown());
    hidden->destroy();
    EXPECT_FALSE(hidden->isShown());
    frames(1);

    // The strip sits at the bottom of the screen on a canvas above the game's.
    SceneObject* strip = engine.scene().find(std::string(HouseAds::kBannerName) + "/Strip");
    ASSERT_NE(strip, nullptr);
    // Here y grows downwards, so top edge plus height equals the canvas height when the strip
    // rests on the bottom edge.
    EXPECT_EQ(RectTransform::rectOf(*strip).y + RectTransform::rectOf(*strip).h, Canvas::kReferenceHeight);

    // Collecting the senders lets one comparison catch a wrong sender, a missing report and a
    // doubled one.
    std::vector<BannerView*> closed;
    shown->onAdClosed([&](BannerView* sender, const AdEventArgs&) { closed.push_back(sender); });
    Button* close = button(std::string(HouseAds::kBannerName) + "/Strip/Close");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->press());
    EXPECT_EQ(closed, std::vector<BannerView*>{shown.get()});
    EXPECT_FALSE(shown->isShown());
}

TEST_F(HouseAdsTest, FullScreenAdLoadsInUnscaledTimeShowsOnceAndReportsItsClose) {
    // With the normal pacing the ad would stay unloaded for 600 seconds, far beyond the short wait
    // below.
    house().setTiming(unpaced(house().timing()));
    auto ad = ads(engine).createInterstitial("unit");
    ASSERT_TRUE(ad);
    ad->show();  // not loaded: nothing
    EXPECT_FALSE(ad->isShowing());
    ad->loadAd({});
    // The game may stand still (a help panel); ads go on loading.
    engine.time().setTimeScale(0);
    frames(1);
    EXPECT_FALSE(ad->isLoaded());
    seconds(house().timing().loadSeconds);
    ASSERT_TRUE(ad->isLoaded());

    int closes = 0;
    ad->onAdClosed([&](InterstitialAd* sender, const AdEventArgs&) {
        EXPECT_EQ(sender, ad.get());
        ++closes;
    });
    ad->show();
    EXPECT_TRUE(ad->isShowing());
    // Showing uses up the loaded state, so an ad on screen no longer counts as loaded.
    EXPECT_FALSE(ad->isLoaded());
    frames(1);
    // The overlay covers the whole screen: a press anywhere lands on it.
    SceneObject* top = ui(engine).topmostAt({540, 1800});
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->path(), std::string(HouseAds::kInterstitialName) + "/Backdrop");

    ASSERT_TRUE(button(std::string(HouseAds::kInterstitialName) + "/Close")->press());
    // The close is reported inside press(); no frame runs before this check.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(ad->isShowing());
    // Shown once: a second load does not bring it back.
    ad->loadAd({});
    // Pacing is switched off here, so an ad that stays unloaded does so because it was already
    // shown.
    seconds(1);
    EXPECT_FALSE(ad->isLoaded());
}

TEST_F(HouseAdsTest, AdsLeftWithoutDestroyTakeTheirScreenAlong) {
    auto banner = ads(engine).createBanner("unit", AdSize::SmartBanner, AdPosition::Bottom);
    banner->loadAd({});
    seconds(1);
    ASSERT_NE(engine.scene().find(HouseAds::kBannerName), nullptr);
    // Dropping the handle has to remove the banner's objects too, and two frames are allowed for
    // that.
    banner.reset();
    frames(2);
    EXPECT_EQ(engine.scene().findPath(HouseAds::kBannerName), nullptr);
}

TEST_F(HouseAdsTest, AdsWithoutUnitIdAreRefusedWithAnError) {
    EXPECT_EQ(ads(engine).createBanner("", AdSize::SmartBanner, AdPosition::Bottom), nullptr);
    EXPECT_EQ(ads(engine).createInterstitial(""), nullptr);
    EXPECT_EQ(log().count(LogLevel::Error), 2u);
}

TEST_F(HouseAdsTest, PlacementsAreReadyAfterLoadingAndAgainAfterEachVideo) {
    EXPECT_FALSE(ads(engine).isReady("rewardedVideo"));
    // Placements load by themselves: nothing asked for one, yet time alone makes it ready.
    seconds(house().timing().loadSeconds);
    EXPECT_TRUE(ads(engine).isReady("rewardedVideo"));
    EXPECT_TRUE(ads(engine).isReady());
    // An empty name is not the same as leaving the name out, which the line before answers with
    // true.
    EXPECT_FALSE(ads(engine).isReady(""));

    ads(engine).show("rewardedVideo", {});
    EXPECT_TRUE(house().videoPlaying());
    EXPECT_FALSE(ads(engine).isReady("rewardedVideo"));
    EXPECT_FALSE(ads(engine).isReady());  // one video at a time
    ASSERT_TRUE(button(std::string(HouseAds::kVideoName) + "/Skip")->press());
    EXPECT_FALSE(house().videoPlaying());
    EXPECT_TRUE(ads(engine).isReady());
    // Each video uses up its placement, which then needs the full load time again, while the call
    // without a name is already true.
    EXPECT_FALSE(ads(engine).isReady("rewardedVideo"));
    seconds(house().timing().loadSeconds);
    EXPECT_TRUE(ads(engine).isReady("rewardedVideo"));
}

struct VideoCase {
    const char* what;
    // Also picks the path through the test: wait out the video, press Skip, or show before
    // anything has loaded.
    ShowResult expected;
};

class VideoResultTest : public HouseAdsTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoResultTest, ReportsHowTheVideoEndedOnALaterFrame) {
    const ShowResult expected = GetParam().expected;
    if (expected != ShowResult::Failed) seconds(house().timing().loadSeconds);  // else: nothing ready yet

    std::optional<ShowResult> result;
    ads(engine).show("rewardedVideo", ShowOptions{[&](ShowResult r) { result = r; }});
    // The optional stays empty until the callback runs, which tells no answer yet apart from any
    // result.
    EXPECT_FALSE(result) << "the result never arrives inside the show call";

    if (expected == ShowResult::Finished) {
        ASSERT_TRUE(house().videoPlaying());
        frames(1);
        const Text* countdown =
            engine.scene().find(std::string(HouseAds::kVideoName) + "/Countdown")->getComponent<Text>();
        // One frame into the video the text still shows the full number of whole seconds.
        EXPECT_EQ(countdown->text(),
                  "Reward in " + std::to_string(static_cast<int>(house().timing().videoSeconds)));
        seconds(house().timing().videoSeconds);
    } else if (expected == ShowResult::Skipped) {
        frames(1);
        EXPECT_FALSE(result) << "no result while the video plays";
        ASSERT_TRUE(button(std::string(HouseAds::kVideoName) + "/Skip")->press());
    }
    // For the failed case these are the first frames since show(), so its result has to arrive
    // within them.
    frames(2);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, expected);
    EXPECT_FALSE(house().videoPlaying());
    EXPECT_EQ(engine.scene().findPath(HouseAds::kVideoName), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Results, VideoResultTest,
    ::testing::Values(VideoCase{"watched to the end", ShowResult::Finished},
                      VideoCase{"skipped", ShowResult::Skipped}, VideoCase{"none ready", ShowResult::Failed}),
    [](const auto& info) {
        // Test names may not contain spaces, so the descriptions cannot serve. The index follows
        // the order of the values above; a fourth case would also be called Failed, and duplicate
        // names are rejected.
        return std::string(info.index == 0 ? "Finished" : info.index == 1 ? "Skipped" : "Failed");
    });

TEST_F(HouseAdsTest, AdScreensSurviveASceneLoad) {
    // The new scene's setup adds nothing, so ad objects found after the switch were carried over.
    engine.registerScene("Other", [](Engine&) {});
    auto banner = ads(engine).createBanner("unit", AdSize::SmartBanner, AdPosition::Bottom);
    banner->loadAd({});
    seconds(1);
    ads(engine).show("rewardedVideo", {});
    ASSERT_TRUE(engine.loadSceneNow("Other"));
    EXPECT_TRUE(banner->isShown());
    EXPECT_NE(engine.scene().find(std::string(HouseAds::kVideoName) + "/Skip"), nullptr);
}

}  // namespace
}  // namespace engine
