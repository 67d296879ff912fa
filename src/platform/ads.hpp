#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/object.hpp"

namespace ad {

class SceneObject;

/// What a load asks for; the house ads need nothing in it, a platform SDK may add targeting here.
struct AdRequest {};
/// Data of an ad event; empty for the events the game listens to.
struct AdEventArgs {};

enum class AdSize { SmartBanner };
enum class AdPosition { Bottom };

/// How a rewarded video ended, as the video service reports it.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

/// Options of a rewarded-video show: who hears how it ended.
struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

/// A banner view of the display-ad service. Once loaded it is shown unless `hide` came first.
class BannerView {
  public:
    using ClosedHandler = std::function<void(BannerView* sender, const AdEventArgs& e)>;
    virtual ~BannerView() = default;

    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    /// Takes the banner off the screen for good; later calls on it do nothing.
    virtual void destroy() = 0;
    virtual bool isLoaded() const = 0;
    /// True while it is on the screen.
    virtual bool isShown() const = 0;

    /// Subscribes to the closed event (the player dismissed the banner).
    void onAdClosed(ClosedHandler handler) { closed_.push_back(std::move(handler)); }

  protected:
    void raiseClosed();

  private:
    std::vector<ClosedHandler> closed_;
};

/// A full-screen ad of the display-ad service: load, then show once; closed when the player dismisses it.
class InterstitialAd {
  public:
    using ClosedHandler = std::function<void(InterstitialAd* sender, const AdEventArgs& arg)>;
    virtual ~InterstitialAd() = default;

    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    /// Shows the ad when it is loaded; otherwise logs a warning and does nothing.
    virtual void show() = 0;
    virtual void destroy() = 0;
    /// True while it covers the screen.
    virtual bool isShowing() const = 0;

    void onAdClosed(ClosedHandler handler) { closed_.push_back(std::move(handler)); }

  protected:
    void raiseClosed();

  private:
    std::vector<ClosedHandler> closed_;
};

/// The rewarded-video object of the display-ad service (the game asks only whether it is loaded and shows
/// it).
class RewardBasedVideoAd {
  public:
    virtual ~RewardBasedVideoAd() = default;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

/// The two ad services the game talks to: the display-ad service (banners, full-screen ads) and the
/// rewarded-video service (placements by name). An Android build implements this with the platform SDKs
/// and installs it with `installAds`. Every callback runs on the main thread.
class AdService : public EngineSystem {
  public:
    // Display ads.
    virtual std::shared_ptr<BannerView> createBanner(std::string_view unitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(std::string_view unitId) = 0;

    // Rewarded video.
    /// Whether the default placement has a video ready.
    virtual bool isReady() const = 0;
    virtual bool isReady(std::string_view placement) const = 0;
    /// Shows the video of `placement`; the result callback hears how it ended (Failed when none was ready).
    virtual void show(std::string_view placement, ShowOptions options) = 0;
};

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
};

/// The ad service of `engine`, created on first use (the house ads unless another was installed).
AdService& ads(Engine& engine);
/// Makes `service` the engine's ad service; call before the first `ads(engine)`.
void installAds(Engine& engine, std::unique_ptr<AdService> service);

}  // namespace ad
