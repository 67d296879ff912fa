#include "engine/frame_clock.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Within this part of a refresh a measured frame is taken for the whole refreshes it is near; further off it
// is a frame the display really took that long over (a stall, a missed refresh).
constexpr double kSnap = 0.2;
}  // namespace

void FrameClock::setRefreshRate(double hz) {
    period_ = hz > 0 && std::isfinite(hz) ? 1 / hz : 0;
    carried_ = 0;
}

double FrameClock::advance(double measuredSeconds) {
    if (!(measuredSeconds >= 0) || !std::isfinite(measuredSeconds)) measuredSeconds = 0;
    if (period_ <= 0) return measuredSeconds;
    const double owed = measuredSeconds + carried_;
    const double refreshes = std::round(owed / period_);
    if (refreshes >= 1 && std::abs(owed - refreshes * period_) <= kSnap * period_) {
        carried_ = owed - refreshes * period_;
        return refreshes * period_;
    }
    carried_ = 0;
    return owed;
}

void RefreshEstimate::note(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    lengths_[seen_ % kFrames] = seconds;
    ++seen_;
    if (seen_ < kFrames) return;
    // The mean of the middle half: a clock that reads in whole milliseconds gives 16 and 17 for 60 Hz.
    std::array<double, kFrames> sorted = lengths_;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (size_t i = kFrames / 4; i < kFrames - kFrames / 4; ++i) sum += sorted[i];
    const double hz = static_cast<double>(kFrames - 2 * (kFrames / 4)) / sum;
    hz_ = hz >= 30 && hz <= 360 ? hz : 0;
}

GameFrameClock::Count GameFrameClock::count(double seconds) const {
    if (!(seconds > 0) || !std::isfinite(seconds)) return {0, owed_};
    double shown = seconds * perSecond_;
    // A display frame of one game frame (or two, at 30 Hz) passed as a float is exactly that many.
    const double whole = std::round(shown);
    if (whole >= 1 && std::abs(shown - whole) < kSnap) shown = whole;
    const double owed = owed_ + shown;
    const double frames = std::max(0.0, std::floor(owed));
    // Whole frames past the most are forgotten; the part of one that is left is kept, so the present the
    // drawing shows never goes back.
    if (frames > kMaxFramesPerCall) return {kMaxFramesPerCall, owed - frames};
    return {static_cast<int>(frames), owed - frames};
}

int GameFrameClock::framesFor(double seconds, bool pressWaiting) {
    Count c = count(seconds);
    if (c.frames == 0 && pressWaiting && seconds > 0 && c.owed >= 1 - kEarlyForPress) c = {1, c.owed - 1};
    owed_ = c.owed;
    return c.frames;
}

int GameFrameClock::framesIn(double seconds) const {
    return count(seconds).frames;
}

}  // namespace engine
