#pragma once

#include <optional>
#include <string>

#include "engine/engine.hpp"
#include "game/rules/replay.hpp"

namespace engine {

class Button;
class RunRecorder;
class SceneObject;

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

    /// Every tap, press and rewarded video has been played.
    bool done() const;
    /// The run is over as recorded: all played, and the run ended (or left for the map) after it settled.
    bool over(RunRecorder& recorder) const;
    /// The run went on past any end its replay explains: 10 s of steps past its last event, or more frames
    /// than those steps and the panels' holds can take (game time stood still). The watch stops there.
    bool exhausted(RunRecorder& recorder) const;
    /// The last tap, press, rewarded video or end of the run, in steps.
    uint32_t lastStep() const;
    /// A press whose button was not there to press, or empty.
    const std::string& missed() const { return missed_; }

  private:
    void pressDue(RunMoment now, bool betweenFrames);
    /// The rewarded videos the run saw finish, handed to the ads object as the video service would.
    void rewardsDue(RunMoment now, bool betweenFrames);
    /// Presses the button on `object`, or offers Back to the panel there that took one; false when neither
    /// is there to take it.
    static bool playInput(SceneObject* object);

    Engine& engine_;
    std::optional<Replay> replay_;
    Button* entry_ = nullptr;
    bool entered_ = false;
    size_t nextTap_ = 0;
    size_t nextPress_ = 0;
    size_t nextReward_ = 0;
    uint64_t framesSeen_ = 0;
    std::string missed_;
};

/// The engine's replay driver, made on first use.
ReplayDriver& replayDriver(Engine& engine);

}  // namespace engine
