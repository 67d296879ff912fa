/*
 * Draws the game's own promotions as overlay UI behind the ad service interface. Loading and the
 * video countdown advance in beforeUpdate on unscaled time: loadAd only sets a due time, and a
 * later poll completes it. Callers own their ads; the service keeps a weak pointer to each, beside
 * a shared handle to its screen, so it can clear the screen of an ad that was dropped. Rewarded
 * videos share the single slot video_, and their results go out through the scheduler.
 */
#include "platform/ads.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/log.hpp"
#include "platform/overlay_widgets.hpp"
#include "platform/scene_object.hpp"

namespace ad {

namespace {

// Infinity is later than any clock reading, so a due time of kNever holds a load back until a real
// time replaces it.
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

void setActive(const Ref<SceneObject>& object, bool active) {
    if (SceneObject* o = object.get()) o->setActive(active);
}

// Clears the caller's reference as well, so a repeated call finds nothing to destroy.
void destroyObject(Engine& engine, Ref<SceneObject>& object) {
    if (SceneObject* o = object.get()) engine.scene().destroy(o);
    object = nullptr;
}

}  // namespace

void BannerView::raiseClosed() {
    // Copy: a handler may subscribe more handlers.
    auto handlers = closed_;
    for (auto& handler : handlers) handler(this, AdEventArgs{});
}

void InterstitialAd::raiseClosed() {
    // Copied as for banners: a handler that subscribes another could reallocate the vector during
    // the loop.
    auto handlers = closed_;
    for (auto& handler : handlers) handler(this, AdEventArgs{});
}

// ---------------------------------------------------------------------------------------------------------

class HouseAds::Banner : public BannerView, public std::enable_shared_from_this<Banner> {
  public:
    Banner(HouseAds& ads, int promo) : ads_(ads), promo_(promo) {}

    // A repeated request before the load completes restarts the wait. With 0.5 s loading, a call
    // at 10.0 is due at 10.5, and another at 10.3 moves that to 10.8. Once loaded, a request
    // changes nothing.
    void loadAd(const AdRequest&) override {
        if (destroyed_) return;
        if (!loaded_) loadAt_ = ads_.now() + ads_.timing().loadSeconds;
    }
    void show() override {
        wanted_ = true;
        apply();
    }
    void hide() override {
        wanted_ = false;
        apply();
    }
    void destroy() override {
        destroyed_ = true;
        loaded_ = false;
        destroyObject(ads_.engine(), root_);
    }
    bool isLoaded() const override { return loaded_; }
    bool isShown() const override {
        const SceneObject* o = root_.get();
        return o && o->activeSelf();
    }

    // Builds the strip at most once, since loaded_ then turns later polls back. The apply that
    // follows hides it at once if hide came while the banner was loading.
    void poll(double now) {
        if (destroyed_ || loaded_ || now < loadAt_) return;
        loaded_ = true;
        build();
        apply();
    }
    const std::shared_ptr<Ref<SceneObject>>& screen() const { return screen_; }

  private:
    void build() {
        // The remainder wraps the running number around the promo list: number 4 of 3 promos gives
        // index 1.
        const Promo& promo = kPromos[static_cast<size_t>(promo_) % kPromos.size()];
        SceneObject& root = overlay::root(ads_.engine(), kBannerName, kBannerSortOrder);
        root_ = &root;
        *screen_ = root_;
        SceneObject& strip = overlay::block(
            root, "Strip",
            {0, Canvas::kReferenceHeight - kBannerHeight, Canvas::kReferenceWidth, kBannerHeight},
            promo.background);
        overlay::label(strip, "Promo", {20, 0, Canvas::kReferenceWidth - 200, kBannerHeight}, promo.line, 48);
        // The button's callback must not own the banner. A strong pointer here would keep a
        // dropped banner alive through its own button, and the sweep would never remove it.
        std::weak_ptr<Banner> self = weak_from_this();
        overlay::button(strip, "Close", {Canvas::kReferenceWidth - 140, 20, 120, 120}, "X", {0, 0, 0, 0.4f},
                        [self] {
                            // Held for the call: a closed handler usually lets go of this banner.
                            if (auto banner = self.lock()) banner->closedByPlayer();
                        });
    }
    // Visibility is decided here alone. Before the strip is built root_ is empty, so show and hide
    // only record the wish for poll to apply later.
    void apply() { setActive(root_, loaded_ && wanted_ && !destroyed_); }
    // Closing hides the strip but keeps it loaded, so a later show brings it back without a new
    // load. Handlers run last, so a show or destroy made by one of them is not overwritten.
    void closedByPlayer() {
        setActive(root_, false);
        wanted_ = false;
        raiseClosed();
    }

    HouseAds& ads_;
    int promo_;
    Ref<SceneObject> root_;
    // Shared with the service's tracking entry, so the screen can still be found and destroyed
    // after the banner object is gone.
    std::shared_ptr<Ref<SceneObject>> screen_ = std::make_shared<Ref<SceneObject>>();
    double loadAt_ = kNever;
    bool loaded_ = false;
    bool wanted_ = true;  // a loaded banner shows unless hidden first, as platform banners do
    bool destroyed_ = false;
};

class HouseAds::Interstitial : public InterstitialAd, public std::enable_shared_from_this<Interstitial> {
  public:
    Interstitial(HouseAds& ads, int promo) : ads_(ads), promo_(promo) {}

    void loadAd(const AdRequest&) override {
        if (destroyed_ || used_) return;
        if (!loaded_) loadAt_ = ads_.now() + ads_.timing().loadSeconds;
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!loaded_) {
            log().warning("ads: full-screen ad shown before it loaded; ignored");
            return;
        }
        // Each full-screen ad shows once.
        loaded_ = false;
        // From here loadAd and poll both turn back, so another showing needs a new object from
        // createInterstitial.
        used_ = true;
        build();
    }
    void destroy() override {
        destroyed_ = true;
        loaded_ = false;
        destroyObject(ads_.engine(), root_);
    }
    bool isShowing() const override { return root_.get() != nullptr; }

    // Unlike a banner, a loaded full-screen ad draws nothing yet; its screen is built in show.
    void poll(double now) {
        if (destroyed_ || used_ || loaded_ || now < loadAt_) return;
        loaded_ = true;
    }
    const std::shared_ptr<Ref<SceneObject>>& screen() const { return screen_; }

  private:
    void build() {
        const Promo& promo = kPromos[static_cast<size_t>(promo_) % kPromos.size()];
        SceneObject& root = overlay::root(ads_.engine(), kInterstitialName, kInterstitialSortOrder);
        root_ = &root;
        *screen_ = root_;
        SceneObject& backdrop = overlay::block(
            root, "Backdrop", {0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight}, promo.background);
        overlay::label(backdrop, "Promo", {60, 700, Canvas::kReferenceWidth - 120, 400}, promo.line, 72);
        // Weak for the same reason as in the banner: the screen must not keep its own ad alive.
        std::weak_ptr<Interstitial> self = weak_from_this();
        overlay::button(root, "Close", {Canvas::kReferenceWidth - 200, 60, 140, 140}, "X", {0, 0, 0, 0.5f},
                        [self] {
                            if (auto ad = self.lock()) ad->closedByPlayer();
                        });
    }
    // The screen goes first, so handlers already see isShowing as false and can bring up another
    // ad.
    void closedByPlayer() {
        destroyObject(ads_.engine(), root_);
        raiseClosed();
    }

    HouseAds& ads_;
    int promo_;
    Ref<SceneObject> root_;
    std::shared_ptr<Ref<SceneObject>> screen_ = std::make_shared<Ref<SceneObject>>();
    double loadAt_ = kNever;
    bool loaded_ = false;
    bool used_ = false;
    bool destroyed_ = false;
};

// ---------------------------------------------------------------------------------------------------------

HouseAds::HouseAds(Engine& engine, Timing timing)
    : engine_(engine), timing_(timing), createdAt_(engine.time().unscaledTime()) {}

HouseAds::~HouseAds() = default;

double HouseAds::now() const {
    return engine_.time().unscaledTime();
}

std::shared_ptr<BannerView> HouseAds::createBanner(std::string_view unitId, AdSize, AdPosition) {
    if (unitId.empty()) {
        log().error("ads: a banner needs an ad unit id; none given");
        return nullptr;
    }
    // Banners and full-screen ads draw from one counter: a first banner gets promo 0 and a
    // full-screen ad made next gets promo 1.
    auto banner = std::make_shared<Banner>(*this, promo_++);
    // Only a weak pointer is stored, so the caller must hold the returned one; once it expires,
    // the next sweep takes the screen down.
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

// Records a due time for a name it has not met, which is why readyAt_ is mutable. With the service
// created at 2.0 and 0.5 s loading, a first question at 2.1 gets false, but one at 10.0 gets true
// at once, as the due time is 2.5 either way. While a video plays, no placement is ready.
bool HouseAds::isReady(std::string_view placement) const {
    if (placement.empty()) return false;
    auto it = readyAt_.find(placement);
    // A placement first asked about loads like any ad, from the moment the service came up.
    if (it == readyAt_.end())
        it = readyAt_.emplace(std::string(placement), createdAt_ + timing_.loadSeconds).first;
    return !video_.playing && now() >= it->second;
}

void HouseAds::show(std::string_view placement, ShowOptions options) {
    // A refused request leaves a running video untouched and still answers its own callback, with
    // Failed.
    if (video_.playing || !isReady(placement)) {
        log().warning("ads: no video ready for placement '" + std::string(placement) + "'");
        deliver(std::move(options.resultCallback), ShowResult::Failed);
        return;
    }
    video_.playing = true;
    video_.placement = std::string(placement);
    video_.endsAt = now() + timing_.videoSeconds;
    video_.done = std::move(options.resultCallback);
    // No countdown value is negative, so the first frame is sure to write the label.
    video_.shownSecond = -1;
    // Holds the placement back until finishVideo sets a real due time.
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
                        // Without this check, a press arriving after the end would start the
                        // placement's load wait again.
                        if (video_.playing) finishVideo(ShowResult::Skipped);
                    });
}

// Every end of a video, whether finished, skipped or failed, comes through here. The slot is freed
// and the next load timed before the result goes out, and the exchange empties done so that one
// video reports once. A video ending at 20.0 is ready again at 20.5 with the default timing.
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
            // The callback and result are passed as parameters, not captured: a coroutine keeps
            // its parameters in its own frame, while the temporary lambda with its captures would
            // be gone by the time it resumes.
            co_await nextFrame();
            call(r);
        }(std::move(done), result),
        Handle{});
}

void HouseAds::beforeUpdate() {
    const double t = now();
    // An ad the game let go of without destroying it leaves the screen with it.
    auto sweep = [&](auto& list) {
        // Polls live ads and drops expired ones in a single pass. Polling raises no closed event,
        // so no handler can add to the list while it is being walked.
        std::erase_if(list, [&](auto& tracked) {
            if (auto ad = tracked.ad.lock()) {
                ad->poll(t);
                return false;
            }
            // An ad dropped before it built a screen left an empty reference here, and nothing is
            // destroyed.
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
            // Rounds up, so 4.8 s left reads 5 and the last part of a second reads 1; 0 never
            // appears, because the branch above ends the video first. The label is rewritten only
            // when this number changes.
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

// Looks up the interface rather than HouseAds, so an installed service is found first. The first
// call without one adds the house ads, after which installAds refuses a replacement.
AdService& ads(Engine& engine) {
    if (AdService* existing = engine.system<AdService>()) return *existing;
    return engine.addSystem(std::make_unique<HouseAds>(engine));
}

void installAds(Engine& engine, std::unique_ptr<AdService> service) {
    if (!service) {
        log().error("ads: no ad service given; keeping the house ads");
        return;
    }
    if (engine.system<AdService>()) {
        log().error("ads: an ad service is already running; the new one is ignored");
        return;
    }
    engine.addSystem(std::move(service));
}

}  // namespace ad
