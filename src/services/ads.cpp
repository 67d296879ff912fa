/*
 * Delivers closed events to their subscribers and supplies the ad service used when no back end is
 * installed. NoAds queues each show that has a callback, and beforeUpdate answers it with Failed.
 */
#include "services/ads.hpp"

#include <vector>

#include "engine/log.hpp"
#include "services/back_end.hpp"

namespace engine {

void BannerView::raiseClosed() {
    // Copy: a handler may subscribe more handlers.
    auto handlers = closed_;
    for (auto& handler : handlers) handler(this, AdEventArgs{});
}

void InterstitialAd::raiseClosed() {
    auto handlers = closed_;
    for (auto& handler : handlers) handler(this, AdEventArgs{});
}

void NoAds::show(std::string_view placement, ShowOptions options) {
    log().warning("ads: no ad service here; the video '" + std::string(placement) + "' cannot be shown");
    if (!options.resultCallback) return;
    // Results never come inside the call that asked for them.
    failed_.push_back({std::move(options.resultCallback), engine_.time().frameCount()});
}

void NoAds::beforeUpdate() {
    const uint64_t frame = engine_.time().frameCount();
    std::vector<Failed> due;
    std::erase_if(failed_, [&](Failed& f) {
        // A show asked for in frame 10 is held while the count is 10 and answered from frame 11
        // on.
        if (f.frame >= frame) return false;
        due.push_back(std::move(f));
        return true;
    });
    // Runs after the erase, so a callback may call show again and grow failed_ safely.
    for (Failed& f : due) f.done(ShowResult::Failed);
}

AdService& ads(Engine& engine) {
    return backEnd<AdService, NoAds>(engine);
}

}  // namespace engine
