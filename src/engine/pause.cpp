/*
 * Runs the pause as a three-state machine: Running, Paused and CountingDown. Key presses, focus
 * changes and direct calls all end in enter, the one place that switches state, sets the clock's
 * pause and tells the game. beforeUpdate handles one state per call, so a single press cannot both
 * pause and resume.
 */
#include "engine/pause.hpp"

#include <cmath>

namespace engine {

PauseSystem& pauseSystem(Engine& engine) {
    if (PauseSystem* existing = engine.system<PauseSystem>()) return *existing;
    return engine.addSystem(std::make_unique<PauseSystem>(engine));
}

void PauseSystem::setHandlers(std::function<bool()> allowed, std::function<void(State, int)> changed) {
    allowed_ = std::move(allowed);
    changed_ = std::move(changed);
}

int PauseSystem::secondsLeft() const {
    // Rounds up, so 2.01 seconds left shows as 3 and the count reaches 0 only when the countdown
    // is over.
    return state_ == State::CountingDown ? static_cast<int>(std::ceil(countdown_)) : 0;
}

void PauseSystem::enter(State state) {
    // State and countdown are set before the callback, so a handler that queries this system sees
    // the new values.
    state_ = state;
    countdown_ = state == State::CountingDown ? kCountdownSeconds : 0;
    engine_.time().setPaused(state != State::Running);
    if (changed_) changed_(state_, secondsLeft());
}

bool PauseSystem::pause() {
    if (state_ == State::Paused) return true;
    // With no `allowed` handler set, every new pause is refused.
    if (!allowed_ || !allowed_()) return false;
    enter(State::Paused);
    return true;
}

void PauseSystem::resume() {
    if (state_ != State::Paused) return;
    pausedByFocus_ = false;
    enter(State::CountingDown);
}

void PauseSystem::stop() {
    pausedByFocus_ = false;
    if (state_ != State::Running) enter(State::Running);
}

void PauseSystem::focusLost() {
    // Skipped when already paused, so a pause the player chose is not marked as caused by focus
    // and does not resume when focus returns.
    if (state_ == State::Running || state_ == State::CountingDown) pausedByFocus_ = pause();
}

void PauseSystem::focusGained() {
    if (pausedByFocus_) resume();
}

void PauseSystem::beforeUpdate() {
    Input& input = engine_.input();
    switch (state_) {
        case State::Running:
            // Unplugging the pad leaves the player without controls, as leaving the window does.
            if (input.pauseDown() || input.gamepadLost()) pause();
            break;
        case State::Paused:
            if (input.pauseDown() || input.keyDown("escape")) {
                resume();
                // That Back is answered: nothing under the pause sees it.
                input.consumeKey("escape");
            }
            break;
        case State::CountingDown: {
            if (input.pauseDown()) {
                // Goes straight to enter without asking `allowed_`, unlike pause().
                enter(State::Paused);
                break;
            }
            const int before = secondsLeft();
            // Uses unscaled time because the clock is still paused during the countdown.
            countdown_ -= engine_.time().unscaledDeltaTime();
            // A little slack, so 180 frames of 1/60 s make the three seconds despite rounding.
            if (countdown_ <= 1e-4f) {
                enter(State::Running);
            } else if (secondsLeft() != before && changed_) {
                // Reports only a changed whole second, normally 2 and then 1; enter has already
                // sent the 3 and sends the final 0. A long frame can skip a number.
                changed_(state_, secondsLeft());
            }
            break;
        }
    }
}

}  // namespace engine
