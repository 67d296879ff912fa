#include "platform/time.hpp"

namespace ad {

namespace {
// A stall longer than this (a debugger stop, a dragged window) counts as this much.
constexpr float kMaxFrameSeconds = 0.1f;
}  // namespace

void Time::beginFrame(float unscaledSeconds) {
    if (unscaledSeconds < 0) unscaledSeconds = 0;
    if (unscaledSeconds > kMaxFrameSeconds) unscaledSeconds = kMaxFrameSeconds;
    ++frameCount_;
    unscaledDeltaTime_ = unscaledSeconds;
    deltaTime_ = paused_ ? 0 : unscaledSeconds * timeScale_;
    unscaledTime_ += unscaledSeconds;
    time_ += deltaTime_;
}

}  // namespace ad
