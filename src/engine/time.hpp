#pragma once

#include <cstdint>

namespace engine {

/// The game clock. Game (scaled) time runs at `timeScale` times real time; unscaled time ignores it.
/// Read anywhere on the main thread; advanced by the Engine once per frame.
class Time {
  public:
    /// Length of one physics step in game seconds.
    static constexpr float kFixedStep = 0.02f;

    /// Game seconds of this frame (the fixed step inside a physics step).
    float deltaTime() const { return inFixedStep_ ? kFixedStep : deltaTime_; }
    /// Real seconds of this frame.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    /// Game seconds since the engine started.
    double time() const { return time_; }
    /// Real seconds since the engine started.
    double unscaledTime() const { return unscaledTime_; }
    float fixedDeltaTime() const { return kFixedStep; }

    float timeScale() const { return timeScale_; }
    /// 0 stops game time, physics and timed waits; 1 is normal speed. Negative values count as 0.
    void setTimeScale(float scale) {
        timeScale_ = scale < 0 ? 0 : scale;
        ++timeScaleSets_;
    }
    /// How many times the time scale was set: who holds time for a while can tell whether anyone else set
    /// it meanwhile.
    uint64_t timeScaleSets() const { return timeScaleSets_; }

    /// While paused (the pause card and its countdown) no game time passes, whatever the time scale; the
    /// time scale itself is kept for when the pause ends.
    bool paused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    /// This frame began paused: it runs no game time, physics step or update, whatever ends the pause
    /// during it.
    bool frameHeld() const { return frameHeld_; }

    /// The frame rate the front end paces to (the game asks for 60).
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    /// Frames begun since the engine started (the first frame is 1).
    uint64_t frameCount() const { return frameCount_; }
    /// Physics steps run since the engine started.
    uint64_t stepCount() const { return stepCount_; }

    /// Game seconds that a frame of `unscaledSeconds` real time would last now (stalls capped, the time
    /// scale and the pause applied).
    float frameSeconds(float unscaledSeconds) const;

    // Used by the Engine.
    void beginFrame(float unscaledSeconds);
    void setInFixedStep(bool inStep) { inFixedStep_ = inStep; }
    void countStep() { ++stepCount_; }

  private:
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double unscaledTime_ = 0;
    float timeScale_ = 1;
    uint64_t timeScaleSets_ = 0;
    bool paused_ = false;
    bool frameHeld_ = false;
    int targetFrameRate_ = 60;
    uint64_t frameCount_ = 0;
    uint64_t stepCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
