#pragma once

#include <functional>

#include "engine/engine.hpp"

namespace engine {

/// The pause of a running level. While paused, and during the countdown that follows, game time stands
/// still: no physics steps, no component updates, no timed sequences; only the UI (so the pause card's
/// buttons work) and this system run. P and the gamepad's Start pause and resume (and pause again during the
/// countdown), Back resumes, unplugging a gamepad pauses; the front end reports a lost and a regained window
/// focus. Resuming counts down
/// kCountdownSeconds of real time before game time runs again. The game says when a pause is allowed and
/// shows the card (see `setHandlers`). Created on first use; main thread only.
class PauseSystem : public EngineSystem {
  public:
    enum class State { Running, Paused, CountingDown };
    static constexpr float kCountdownSeconds = 3;

    explicit PauseSystem(Engine& engine) : engine_(engine) {}

    /// `allowed` tells whether a pause makes sense now (a level is being played); `changed` is called on
    /// every change of state and each whole second of the countdown, with the seconds left (3, 2, 1; 0 when
    /// not counting down). Either may be empty. The game sets them when its scene is built.
    void setHandlers(std::function<bool()> allowed, std::function<void(State, int secondsLeft)> changed);

    State state() const { return state_; }
    /// Whole seconds left of the countdown, rounded up (0 when not counting down).
    int secondsLeft() const;

    /// Pauses, if a pause is allowed now. Returns whether the game is paused.
    bool pause();
    /// Starts the countdown from a pause.
    void resume();
    /// Ends the pause at once, with no countdown (leaving the level).
    void stop();

    /// The window lost the focus: pause. Regaining it after such a pause starts the countdown.
    void focusLost();
    void focusGained();

    bool runsWhilePaused() const override { return true; }
    void beforeUpdate() override;
    void beforeSceneLoad() override { stop(); }

  private:
    void enter(State state);

    Engine& engine_;
    std::function<bool()> allowed_;
    std::function<void(State, int)> changed_;
    State state_ = State::Running;
    float countdown_ = 0;
    bool pausedByFocus_ = false;
};

/// The pause system of `engine`, created on first use.
PauseSystem& pauseSystem(Engine& engine);

}  // namespace engine
