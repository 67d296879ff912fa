#include "engine/frame_clock.hpp"

#include <cmath>

namespace engine {

int FrameClock::framesFor(double seconds) {
    if (!(seconds > 0)) return 0;
    double shown = seconds / frame_;
    // A display frame of about one game frame (or two, at 30 Hz) is one: vsync's jitter runs no extra
    // frame and drops none.
    const double whole = std::round(shown);
    if (whole >= 1 && std::fabs(shown - whole) < kSnap) shown = whole;
    owed_ += shown;
    int frames = static_cast<int>(std::floor(owed_));
    if (frames > kMaxFramesPerCall) {
        frames = kMaxFramesPerCall;
        owed_ = 0;
        return frames;
    }
    owed_ -= frames;
    return frames;
}

}  // namespace engine
