#include "backends/desktop/house_ads.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/log.hpp"
#include "engine/overlay_widgets.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/back_target.hpp"

namespace engine {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr float kBannerHeight = 160;

struct Promo {
    const char* line;
    Color background;
};
// The house ads promote the game itself; closing one brings the next.
constexpr std::array<Promo, 3> kPromos = {{
    {"arrowdash: 144 levels, one tap each!", {0.10f, 0.45f, 0.85f, 1}},
    {"arrowdash: unlock all 20 runners!", {0.85f, 0.35f, 0.10f, 1}},
    {"arrowdash: how far can you go?", {0.20f, 0.60f, 0.25f, 1}},
}};

void destroyObject(Engine& engine, Ref<SceneObject>& object) {
    if (SceneObject* o = object.get()) engine.scene().destroy(o);
    object = nullptr;
}

// What a house banner and a house full-screen ad share: the promotion they show, when their load
// completes, and the canvas they draw it on. The service holds `screen` too, to clear the canvas away when
// the game lets go of the ad without destroying it.
struct HouseAdCore {
    HouseAdCore(HouseAds& service, int index)
        : ads(service), promo(kPromos[static_cast<size_t>(index) % kPromos.size()]) {}

    // Starts the load, which completes `loadSeconds` later; a loaded or destroyed ad stays as it is.
    void requestLoad() {
        if (!destroyed && !loaded) loadAt = ads.now() + ads.timing().loadSeconds;
    }
    // Marks the ad loaded once its load time has come; true on that call only.
    bool completeLoad(double now) {
        if (destroyed || loaded || now < loadAt) return false;
        loaded = true;
        return true;
    }
    // Puts up the ad's canvas.
    SceneObject& openScreen(std::string_view name, int sortOrder) {
        SceneObject& canvas = overlay::root(ads.engine(), name, sortOrder);
        root = &canvas;
        *screen = root;
        return canvas;
    }
    void closeScreen() { destroyObject(ads.engine(), root); }
    void destroy() {
        destroyed = true;
        loaded = false;
        closeScreen();
    }

    HouseAds& ads;
    const Promo& promo;
    Ref<SceneObject> root;
    std::shared_ptr<Ref<SceneObject>> screen = std::make_shared<Ref<SceneObject>>();
    double loadAt = kNever;
    bool loaded = false;
    bool destroyed = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------

class HouseAds::Banner : public BannerView, public std::enable_shared_from_this<Banner> {
  public:
    Banner(HouseAds& ads, int promo) : ad_(ads, promo) {}

    void loadAd(const AdRequest&) override { ad_.requestLoad(); }
    void show() override {
        wanted_ = true;
        apply();
    }
    void hide() override {
        wanted_ = false;
        apply();
    }
    void destroy() override { ad_.destroy(); }
    bool isLoaded() const override { return ad_.loaded; }
    bool isShown() const override {
        const SceneObject* o = ad_.root.get();
        return o && o->activeSelf();
    }

    void poll(double now) {
        if (!ad_.completeLoad(now)) return;
        build();
        apply();
    }
    const std::shared_ptr<Ref<SceneObject>>& screen() const { return ad_.screen; }

  private:
    void build() {
        SceneObject& root = ad_.openScreen(kBannerName, kBannerSortOrder);
        SceneObject& strip = overlay::block(
            root, "Strip",
            {0, Canvas::kReferenceHeight - kBannerHeight, Canvas::kReferenceWidth, kBannerHeight},
            ad_.promo.background);
        overlay::label(strip, "Promo", {20, 0, Canvas::kReferenceWidth - 200, kBannerHeight}, ad_.promo.line,
                       48);
        std::weak_ptr<Banner> self = weak_from_this();
        overlay::button(strip, "Close", {Canvas::kReferenceWidth - 140, 20, 120, 120}, "X", {0, 0, 0, 0.4f},
                        [self] {
                            // Held for the call: a closed handler usually lets go of this banner.
                            if (auto banner = self.lock()) banner->closedByPlayer();
                        });
    }
    void apply() { engine::show(ad_.root, ad_.loaded && wanted_ && !ad_.destroyed); }
    void closedByPlayer() {
        engine::show(ad_.root, false);
        wanted_ = false;
        raiseClosed();
    }

    HouseAdCore ad_;
    bool wanted_ = true;  // a loaded banner shows unless hidden first, as platform banners do
};

class HouseAds::Interstitial : public InterstitialAd, public std::enable_shared_from_this<Interstitial> {
  public:
    Interstitial(HouseAds& ads, int promo) : ad_(ads, promo) {}

    void loadAd(const AdRequest&) override {
        if (!used_) ad_.requestLoad();
    }
    bool isLoaded() const override { return ad_.loaded; }
    void show() override {
        if (!ad_.loaded) {
            log().warning("ads: full-screen ad shown before it loaded; ignored");
            return;
        }
        // Each full-screen ad shows once, and the next one waits its turn.
        ad_.loaded = false;
        used_ = true;
        ad_.ads.lastInterstitialAt_ = ad_.ads.now();
        build();
    }
    void destroy() override { ad_.destroy(); }
    bool isShowing() const override { return ad_.root.get() != nullptr; }

    void poll(double now) {
        if (!used_ && now >= ad_.ads.interstitialAllowedAt()) ad_.completeLoad(now);
    }
    const std::shared_ptr<Ref<SceneObject>>& screen() const { return ad_.screen; }

  private:
    void build() {
        SceneObject& root = ad_.openScreen(kInterstitialName, kInterstitialSortOrder);
        SceneObject& backdrop =
            overlay::block(root, "Backdrop", {0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight},
                           ad_.promo.background);
        overlay::label(backdrop, "Promo", {60, 700, Canvas::kReferenceWidth - 120, 400}, ad_.promo.line, 72);
        std::weak_ptr<Interstitial> self = weak_from_this();
        overlay::button(root, "Close", {Canvas::kReferenceWidth - 200, 60, 140, 140}, "X", {0, 0, 0, 0.5f},
                        [self] {
                            if (auto ad = self.lock()) ad->closedByPlayer();
                        });
        // Back closes the ad, as on a phone, and nothing under it.
        root.addComponent<BackTarget>().onBack = [self] {
            if (auto ad = self.lock()) ad->closedByPlayer();
            return true;
        };
    }
    void closedByPlayer() {
        ad_.closeScreen();
        raiseClosed();
    }

    HouseAdCore ad_;
    bool used_ = false;
};

// ---------------------------------------------------------------------------------------------------------

HouseAds::HouseAds(Engine& engine, Timing timing)
    : engine_(engine), timing_(timing), createdAt_(engine.time().unscaledTime()) {}

HouseAds::~HouseAds() = default;

double HouseAds::interstitialAllowedAt() const {
    const double first = createdAt_ + timing_.firstInterstitialSeconds;
    if (!lastInterstitialAt_) return first;
    return std::max(first, *lastInterstitialAt_ + timing_.interstitialGapSeconds);
}

double HouseAds::now() const {
    return engine_.time().unscaledTime();
}

std::shared_ptr<BannerView> HouseAds::createBanner(std::string_view unitId, AdSize, AdPosition) {
    if (unitId.empty()) {
        log().error("ads: a banner needs an ad unit id; none given");
        return nullptr;
    }
    auto banner = std::make_shared<Banner>(*this, promo_++);
    banners_.push_back({banner, banner->screen()});
    return banner;
}

std::shared_ptr<InterstitialAd> HouseAds::createInterstitial(std::string_view unitId) {
    if (unitId.empty()) {
        log().error("ads: a full-screen ad needs an ad unit id; none given");
        return nullptr;
    }
    auto ad = std::make_shared<Interstitial>(*this, promo_++);
    interstitials_.push_back({ad, ad->screen()});
    return ad;
}

bool HouseAds::isReady(std::string_view placement) const {
    if (placement.empty()) return false;
    auto it = readyAt_.find(placement);
    // A placement first asked about loads like any ad, from the moment the service came up.
    if (it == readyAt_.end())
        it = readyAt_.emplace(std::string(placement), createdAt_ + timing_.loadSeconds).first;
    return !video_.playing && now() >= it->second;
}

void HouseAds::show(std::string_view placement, ShowOptions options) {
    if (video_.playing || !isReady(placement)) {
        log().warning("ads: no video ready for placement '" + std::string(placement) + "'");
        deliver(std::move(options.resultCallback), ShowResult::Failed);
        return;
    }
    video_.playing = true;
    video_.placement = std::string(placement);
    video_.endsAt = now() + timing_.videoSeconds;
    video_.done = std::move(options.resultCallback);
    video_.shownSecond = -1;
    readyAt_[video_.placement] = kNever;

    SceneObject& root = overlay::root(engine_, kVideoName, kInterstitialSortOrder + 10);
    video_.root = &root;
    overlay::block(root, "Backdrop", {0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight},
                   {0.05f, 0.05f, 0.10f, 1});
    overlay::label(root, "Title", {60, 600, Canvas::kReferenceWidth - 120, 200},
                   "arrowdash: watch to earn your reward", 60);
    overlay::label(root, "Countdown", {60, 850, Canvas::kReferenceWidth - 120, 200}, "", 90);
    overlay::button(root, "Skip", {Canvas::kReferenceWidth - 300, 60, 240, 120}, "Skip",
                    {0.3f, 0.3f, 0.3f, 1}, [this] {
                        if (video_.playing) finishVideo(ShowResult::Skipped);
                    });
    // Back skips the video, as its button does.
    root.addComponent<BackTarget>().onBack = [this] {
        if (video_.playing) finishVideo(ShowResult::Skipped);
        return true;
    };
}

void HouseAds::finishVideo(ShowResult result) {
    destroyObject(engine_, video_.root);
    video_.playing = false;
    readyAt_[video_.placement] = now() + timing_.loadSeconds;
    deliver(std::exchange(video_.done, {}), result);
}

void HouseAds::deliver(std::function<void(ShowResult)> done, ShowResult result) {
    if (!done) return;
    // Always later, from the frame: a caller never hears the result inside its own show call.
    engine_.scheduler().start(
        [](std::function<void(ShowResult)> call, ShowResult r) -> Sequence {
            co_await nextFrame();
            call(r);
        }(std::move(done), result),
        Handle{});
}

void HouseAds::beforeUpdate() {
    const double t = now();
    // An ad the game let go of without destroying it leaves the screen with it.
    auto sweep = [&](auto& list) {
        std::erase_if(list, [&](auto& tracked) {
            if (auto ad = tracked.ad.lock()) {
                ad->poll(t);
                return false;
            }
            destroyObject(engine_, *tracked.screen);
            return true;
        });
    };
    sweep(banners_);
    sweep(interstitials_);
    if (video_.playing) {
        if (!video_.root) {
            // Its screen was taken away (destroyed from outside): the video did not play to the end.
            log().error("ads: the video screen went away while playing");
            finishVideo(ShowResult::Failed);
        } else if (t >= video_.endsAt) {
            finishVideo(ShowResult::Finished);
        } else {
            const int left = static_cast<int>(std::ceil(video_.endsAt - t));
            if (left != video_.shownSecond) {
                video_.shownSecond = left;
                if (SceneObject* o = video_.root->find("Countdown"))
                    if (Text* text = o->getComponent<Text>())
                        text->setText("Reward in " + std::to_string(left));
            }
        }
    }
}

}  // namespace engine
