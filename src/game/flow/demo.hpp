#pragma once

#include <memory>
#include <string_view>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "services/ads.hpp"

namespace engine {

class SceneObject;

/// The game's ads: the bottom banner, the full-screen ad and the rewarded video, plus the two dialogs that
/// say there is no network or no video. Keeps its object alive across scene loads. The ad unit ids are the
/// settings "bannerAdUnit" and "interstitialAdUnit".
class Demo : public Component {
  public:
    static InstanceSlot<Demo> _instance;

    /// The current banner; replaced when the player closes it.
    std::shared_ptr<BannerView> bannerview;
    /// The display-ad service's rewarded video; nothing creates it, so `ShowVideo` finds it not loaded.
    std::shared_ptr<RewardBasedVideoAd> rewardBasedVideo;
    /// The current full-screen ad; replaced after each showing.
    std::shared_ptr<InterstitialAd> interstitial;
    /// The no-video dialog.
    Ref<SceneObject> CheckNoloadVideoDialog;
    /// The no-network dialog.
    Ref<SceneObject> checkNetwork;
    /// While true, the no-video dialog is shown every frame.
    bool CheckInternet = false;
    /// The placement of the rewarded video in the video-ad service.
    static constexpr std::string_view rewardedVideo = "rewardedVideo";

    void awake() override;
    void start() override;
    void update() override;

    void requestBanner();
    void showBanner();
    void hideBanner();
    /// Creates and loads a full-screen ad ("interstitial", spelled as the game calls it).
    void requestInterestitial();
    /// Shows the full-screen ad when one is loaded; otherwise nothing.
    void showIntertitial();
    /// "Handle closed": the full-screen ad was dismissed; destroys it and loads the next.
    void HandClosed(InterstitialAd* sender, const AdEventArgs& arg);
    /// The free-video button: network test, then a rewarded video or a dialog.
    void InternetStatus();
    /// Shows the rewarded video when its placement is ready.
    void ShowRewardedAd();
    /// Shows the rewarded video when the video service as a whole is ready.
    void ShowVideoAD();
    void ShowVideo();
    void DisableNetWorkDialog();
    void DisableCheckInternetDialog();
    /// How a rewarded video ended; public for the replay player, which hands a recorded run's finished
    /// videos in.
    void HandleShowResult(ShowResult result);

  private:
    void Bannerview_AdClosed(BannerView* sender, const AdEventArgs& e);
    /// Shows or hides a dialog; a missing one is logged (once per dialog while it stays missing).
    void setDialog(const Ref<SceneObject>& dialog, const char* field, bool active);

    bool reportedMissing_[2] = {false, false};
};

/// A dialog that can hide its own object ("Deactive", bound in the scene, e.g. to its close animation).
class ErrorNetwork : public Component {
  public:
    void awake() override;

  private:
    void Deactive();
};

}  // namespace engine
