/*
 * Keeps banner, full-screen and rewarded video ads supplied and shown from one surviving
 * component. At start it requests a banner and a full-screen ad; when either is closed, its
 * callback destroys it and requests the next. Rewarded videos report back through a result
 * callback, and a finished one starts the shop's payout sequence. The flag CheckInternet links the
 * button handlers to the frame update: handlers raise it when no video can be played, and the
 * update keeps the no-video dialog open until it is cleared.
 */
#include "game/flow/demo.hpp"

#include "game/flow/replay_watch.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/shop.hpp"
#include "services/network.hpp"

namespace engine {

InstanceSlot<Demo> Demo::_instance;

// The slot must be claimed here because start compares it with this component to tell the lasting
// ads object from a newcomer.
void Demo::awake() {
    // No video is offered here: a rewarded video plays only when the player asks for one (a scene reload
    // would otherwise pop one up from an ads object that then leaves).
    _instance.claim(this);

    defineAction("requestBanner", [this] { requestBanner(); });
    defineAction("showBanner", [this] { showBanner(); });
    defineAction("hideBanner", [this] { hideBanner(); });
    defineAction("requestInterestitial", [this] { requestInterestitial(); });
    defineAction("showIntertitial", [this] { showIntertitial(); });
    defineAction("InternetStatus", [this] { InternetStatus(); });
    defineAction("ShowRewardedAd", [this] { ShowRewardedAd(); });
    defineAction("ShowVideoAD", [this] { ShowVideoAD(); });
    defineAction("ShowVideo", [this] { ShowVideo(); });
    defineAction("DisableNetWorkDialog", [this] { DisableNetWorkDialog(); });
    defineAction("DisableCheckInternetDialog", [this] { DisableCheckInternetDialog(); });
}

void Demo::start() {
    // One ads object lives across scene loads; a scene reload's newcomer leaves, so hidden banners and
    // dialogs do not pile up with each reload.
    if (!(_instance == this)) {
        engine().scene().destroy(&object());
        // Leaving before the requests below means a newcomer creates no banner or full-screen ad
        // of its own.
        return;
    }
    requestBanner();
    requestInterestitial();
    setDialog(CheckNoloadVideoDialog, "CheckNoloadVideoDialog", false);
    engine().scene().keepAlive(&object());
    // The banner waits hidden until a level asks for it.
    if (bannerview) bannerview->hide();
}

void Demo::update() {
    // This repeats every frame, so hiding the dialog alone does not close it; the flag has to be
    // cleared too.
    if (CheckInternet) setDialog(CheckNoloadVideoDialog, "CheckNoloadVideoDialog", true);
}

void Demo::setDialog(const Ref<SceneObject>& dialog, const char* field, bool active) {
    // The slot is picked by address, not by content: passing the member checkNetwork gives slot 1,
    // anything else slot 0. Callers must therefore pass the member itself, as a copy of
    // checkNetwork would land in slot 0.
    bool& reported = reportedMissing_[&dialog == &checkNetwork ? 1 : 0];
    if (SceneObject* o = dialog.get()) {
        o->setActive(active);
        // Finding the dialog re-arms the log, so a later loss is reported once more.
        reported = false;
        return;
    }
    if (!reported)
        log().error(std::string("Demo on ") + object().path() + ": no dialog set in '" + field + "'");
    reported = true;
}

void Demo::requestBanner() {
    const std::string unit = engine().config().string("bannerAdUnit");
    if (unit.empty()) {
        log().error("Demo: the setting 'bannerAdUnit' is missing or empty; no banner");
        return;
    }
    bannerview = ads(engine()).createBanner(unit, AdSize::SmartBanner, AdPosition::Bottom);
    if (!bannerview) return;
    bannerview->loadAd(AdRequest{});
    // The callback holds a Ref instead of `this`, so a close event that arrives after the
    // component is gone does nothing.
    Ref<Demo> self = this;
    bannerview->onAdClosed([self](BannerView* sender, const AdEventArgs& e) {
        if (Demo* demo = self.get()) demo->Bannerview_AdClosed(sender, e);
    });
}

void Demo::showBanner() {
    // No banner is brought up while a replay is being watched.
    if (watchingReplay(engine())) return;
    if (bannerview) bannerview->show();
}

void Demo::hideBanner() {
    if (bannerview) bannerview->hide();
}

void Demo::Bannerview_AdClosed(BannerView*, const AdEventArgs&) {
    if (bannerview) bannerview->destroy();
    requestBanner();
}

void Demo::requestInterestitial() {
    const std::string unit = engine().config().string("interstitialAdUnit");
    if (unit.empty()) {
        log().error("Demo: the setting 'interstitialAdUnit' is missing or empty; no full-screen ad");
        return;
    }
    interstitial = ads(engine()).createInterstitial(unit);
    if (!interstitial) return;
    interstitial->loadAd(AdRequest{});
    Ref<Demo> self = this;
    interstitial->onAdClosed([self](InterstitialAd* sender, const AdEventArgs& arg) {
        if (Demo* demo = self.get()) demo->HandClosed(sender, arg);
    });
}

void Demo::showIntertitial() {
    if (watchingReplay(engine())) return;
    if (!interstitial || !interstitial->isLoaded()) return;
    log().info("Show");
    interstitial->show();
}

void Demo::HandClosed(InterstitialAd*, const AdEventArgs&) {
    if (interstitial) interstitial->destroy();
    requestInterestitial();
}

// One of three outcomes: without a network the no-network dialog opens at once; with the video
// service ready the request goes on to ShowRewardedAd; otherwise the flag is raised and update
// opens the no-video dialog.
void Demo::InternetStatus() {
    if (network(engine()).internetReachability() == NetworkReachability::NotReachable) {
        setDialog(checkNetwork, "checkNetwork", true);
        return;
    }
    if (ads(engine()).isReady()) {
        ShowRewardedAd();
        return;
    }
    CheckInternet = true;
}

namespace {
// The result reaches the ads object that showed the video, or the one that lives on when it is gone, so a
// finished video always pays.
ShowOptions resultTo(Demo* demo, void (Demo::*handler)(ShowResult)) {
    Ref<Demo> self = demo;
    // The handler is kept as a member pointer, so the Demo it runs on is chosen when the result
    // arrives, not when the video starts.
    return ShowOptions{[self, handler](ShowResult result) {
        Demo* d = self ? self.get() : Demo::_instance.get();
        if (!d) {
            log().error("Demo: a rewarded video ended with no ads object left to take its result");
            return;
        }
        (d->*handler)(result);
    }};
}
}  // namespace

void Demo::ShowRewardedAd() {
    if (watchingReplay(engine())) return;
    AdService& service = ads(engine());
    if (service.isReady(rewardedVideo)) service.show(rewardedVideo, resultTo(this, &Demo::HandleShowResult));
}

void Demo::ShowVideoAD() {
    AdService& service = ads(engine());
    if (service.isReady()) service.show(rewardedVideo, resultTo(this, &Demo::HandleShowResult));
}

// Only Finished leads to a reward; Failed and Skipped just leave a log line.
void Demo::HandleShowResult(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            log().error("The ad failed to be shown.");
            break;
        case ShowResult::Skipped:
            log().info("The ad was skipped before reaching the end.");
            break;
        case ShowResult::Finished:
            log().info("The ad was successfully shown.");
            // The reward is granted by the shop's own frame, 0.5 s later (the sequence runs on this
            // component, which outlives the shop).
            startSequence(Shop::Video());
            break;
    }
}

void Demo::ShowVideo() {
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
        return;
    }
    // Reached when the video is null or not loaded; the dialog itself is opened by update.
    CheckInternet = true;
}

// Closes the no-video dialog, not the no-network one, and clears the flag so that the next update
// does not open it again.
void Demo::DisableNetWorkDialog() {
    setDialog(CheckNoloadVideoDialog, "CheckNoloadVideoDialog", false);
    CheckInternet = false;
}

// No flag is involved here, since InternetStatus opens this dialog once per call.
void Demo::DisableCheckInternetDialog() {
    setDialog(checkNetwork, "checkNetwork", false);
}

void ErrorNetwork::awake() {
    defineAction("Deactive", [this] { Deactive(); });
}

// If this object is the no-video dialog, update shows it again for as long as CheckInternet stays
// set.
void ErrorNetwork::Deactive() {
    object().setActive(false);
}

}  // namespace engine
