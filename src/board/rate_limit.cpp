/*
 * Refills a key's bucket lazily, from the time passed since its last request, so no timer is
 * needed; one mutex covers the map and the buckets in it.
 */
#include "board/rate_limit.hpp"

#include <algorithm>

namespace engine::board {

// A burst below 1 is raised to 1, since such a bucket could never hold the whole token a request
// costs.
RateLimiter::RateLimiter(double perSecond, double burst, size_t maxKeys)
    : perSecond_(perSecond), burst_(std::max(burst, 1.0)), maxKeys_(maxKeys) {}

bool RateLimiter::allow(std::string_view key, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    auto found = buckets_.find(std::string(key));
    if (found == buckets_.end()) {
        if (buckets_.size() >= maxKeys_) forgetFull(now);
        // Still full of keys that are all busy: refuse newcomers rather than grow without bound.
        if (buckets_.size() >= maxKeys_) return false;
        found = buckets_.emplace(std::string(key), Bucket{burst_, now}).first;
    }
    Bucket& b = found->second;
    const double elapsed = std::chrono::duration<double>(now - b.at).count();
    // At 2 tokens a second and a burst of 5, a bucket left at 0.5 holds 3.5 after 1.5 seconds.
    b.tokens = std::min(burst_, b.tokens + std::max(elapsed, 0.0) * perSecond_);
    // The time never moves back: a caller with an older `now` would otherwise let the same
    // interval be credited twice.
    b.at = std::max(b.at, now);
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

void RateLimiter::forgetFull(Clock::time_point now) {
    std::erase_if(buckets_, [&](const auto& entry) {
        const double elapsed = std::chrono::duration<double>(now - entry.second.at).count();
        return entry.second.tokens + elapsed * perSecond_ >= burst_;
    });
}

}  // namespace engine::board
