#include "engine/time.hpp"

namespace engine {

namespace {
// A stall longer than this (a debugger stop, a dragged window) counts as this much.
constexpr float kMaxFrameSeconds = 0.1f;

float capped(float unscaledSeconds) {
    if (unscaledSeconds < 0) return 0;
    return unscaledSeconds > kMaxFrameSeconds ? kMaxFrameSeconds : unscaledSeconds;
}

}  // namespace

float Time::frameSeconds(float unscaledSeconds) const {
    return paused_ ? 0 : capped(unscaledSeconds) * timeScale_;
}

void Time::beginFrame(float unscaledSeconds) {
    deltaTime_ = frameSeconds(unscaledSeconds);
    unscaledSeconds = capped(unscaledSeconds);
    ++frameCount_;
    frameHeld_ = paused_;
    unscaledDeltaTime_ = unscaledSeconds;
    unscaledTime_ += unscaledSeconds;
    time_ += deltaTime_;
}

}  // namespace engine
