#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "engine/object.hpp"
#include "services/ads.hpp"

namespace engine {

class SceneObject;

/// The desktop ads: in-game promotions for arrowdash drawn as engine UI on canvases kept alive across scene
/// loads, so the window and the headless renderer both show them and scripts can press their buttons. No
/// network is used. Loads complete `loadSeconds` of unscaled time after the request; a rewarded video is a
/// countdown of `videoSeconds` with a Skip button, and a placement is ready again `loadSeconds` after its
/// video ends.
class HouseAds : public AdService {
  public:
    struct Timing {
        float loadSeconds = 0.5f;
        float videoSeconds = 5.0f;
        /// A full-screen ad interrupts play: none loads in the first ten minutes, and one at most every
        /// five minutes after the last one shown, however often the game asks.
        float firstInterstitialSeconds = 600.0f;
        float interstitialGapSeconds = 300.0f;
    };

    /// Object names, for scripts and tests: the banner strip (its close button is "Close"), the full-screen
    /// ad (button "Close") and the video (button "Skip", label "Countdown").
    static constexpr std::string_view kBannerName = "HouseAdBanner";
    static constexpr std::string_view kInterstitialName = "HouseAdInterstitial";
    static constexpr std::string_view kVideoName = "HouseAdVideo";
    /// The placement `isReady()` without a name asks about.
    static constexpr std::string_view kDefaultPlacement = "video";

    static constexpr int kBannerSortOrder = 900;
    static constexpr int kInterstitialSortOrder = 950;

    explicit HouseAds(Engine& engine) : HouseAds(engine, Timing{}) {}
    HouseAds(Engine& engine, Timing timing);
    ~HouseAds() override;

    std::shared_ptr<BannerView> createBanner(std::string_view unitId, AdSize size,
                                             AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(std::string_view unitId) override;
    bool isReady() const override { return isReady(kDefaultPlacement); }
    bool isReady(std::string_view placement) const override;
    void show(std::string_view placement, ShowOptions options) override;

    /// True while a rewarded video plays.
    bool videoPlaying() const { return video_.playing; }
    const Timing& timing() const { return timing_; }
    /// Changes the timing from now on (tests and tools that need an ad sooner).
    void setTiming(Timing timing) { timing_ = timing; }
    /// The unscaled time from which a full-screen ad may be loaded.
    double interstitialAllowedAt() const;

    /// Completes loads whose time has come and runs the video countdown (unscaled time: ads go on while the
    /// game stands still).
    void beforeUpdate() override;

    // Used by the ad objects.
    Engine& engine() const { return engine_; }
    double now() const;

  private:
    class Banner;
    class Interstitial;
    struct Video {
        bool playing = false;
        std::string placement;
        double endsAt = 0;
        std::function<void(ShowResult)> done;
        Ref<SceneObject> root;
        int shownSecond = -1;
    };
    void finishVideo(ShowResult result);
    void deliver(std::function<void(ShowResult)> done, ShowResult result);

    template <class T>
    struct Tracked {
        std::weak_ptr<T> ad;
        std::shared_ptr<Ref<SceneObject>> screen;
    };

    Engine& engine_;
    Timing timing_;
    double createdAt_;
    std::vector<Tracked<Banner>> banners_;
    std::vector<Tracked<Interstitial>> interstitials_;
    /// Unscaled time at which each placement asked about so far becomes ready.
    mutable std::map<std::string, double, std::less<>> readyAt_;
    Video video_;
    int promo_ = 0;
    /// Unscaled time the last full-screen ad was shown; none yet.
    std::optional<double> lastInterstitialAt_;
};

}  // namespace engine
