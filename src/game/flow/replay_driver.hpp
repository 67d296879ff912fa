#pragma once

#include <optional>
#include <string>

#include "engine/engine.hpp"
#include "game/rules/replay.hpp"

namespace engine {

class Button;
class RunRecorder;

/// Plays a recorded run's input into the game: each tap and each press in the frame that saw it, after the
/// frame's physics steps and before the game's updates (where a player's tap or press lands); presses made
/// between frames after the frame before them (see afterFrame). The run's own recorder counts the frames, so
/// moments are read the way they were written.
class ReplayDriver : public EngineSystem {
  public:
    /// Steps played past the last tap or press before a run that has ended counts as over: what the last
    /// press started (a retry waits a moment, a snail comes the next frame) has begun by then.
    static constexpr uint32_t kSettleSteps = 25;

    explicit ReplayDriver(Engine& engine) : engine_(engine) {}

    /// Starts feeding `replay`; its level is entered by pressing `entry` in the next frame's updates, or
    /// at once when `entry` is null and the caller has pressed it.
    void start(Replay replay, Button* entry);
    void stop();
    bool active() const { return replay_.has_value(); }
    const Replay* replay() const { return replay_ ? &*replay_ : nullptr; }
    bool entered() const { return entered_; }
    void markEntered() { entered_ = true; }

    void beforeUpdate() override;
    /// Between frames: the presses made there after the frame just run.
    void afterFrame();

    /// Every tap and press has been played.
    bool done() const;
    /// The run is over as recorded: all played, and the run ended (or left for the map) after it settled.
    bool over(RunRecorder& recorder) const;
    /// The last tap, press or end of the run, in steps.
    uint32_t lastStep() const;
    /// A press whose button was not there to press, or empty.
    const std::string& missed() const { return missed_; }

  private:
    void pressDue(RunMoment now, bool betweenFrames);

    Engine& engine_;
    std::optional<Replay> replay_;
    Button* entry_ = nullptr;
    bool entered_ = false;
    size_t nextTap_ = 0;
    size_t nextPress_ = 0;
    std::string missed_;
};

/// The engine's replay driver, made on first use.
ReplayDriver& replayDriver(Engine& engine);

}  // namespace engine
