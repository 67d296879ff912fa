#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "engine/object.hpp"

namespace engine {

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
/// and installs it with `installBackEnd`. Every callback runs on the main thread.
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

/// What the ad service is until a back end is installed: no ads at all. Banners and full-screen ads are
/// not created (nullptr), no video is ever ready and a show ends Failed on the next frame.
class NoAds : public AdService {
  public:
    explicit NoAds(Engine& engine) : engine_(engine) {}
    std::shared_ptr<BannerView> createBanner(std::string_view, AdSize, AdPosition) override {
        return nullptr;
    }
    std::shared_ptr<InterstitialAd> createInterstitial(std::string_view) override { return nullptr; }
    bool isReady() const override { return false; }
    bool isReady(std::string_view) const override { return false; }
    void show(std::string_view placement, ShowOptions options) override;
    void beforeUpdate() override;

  private:
    struct Failed {
        std::function<void(ShowResult)> done;
        uint64_t frame;
    };
    Engine& engine_;
    std::vector<Failed> failed_;
};

/// The ad service of `engine`: the installed back end (`installBackEnd<AdService>`), else `NoAds`.
AdService& ads(Engine& engine);

}  // namespace engine
