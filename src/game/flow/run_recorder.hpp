#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "game/rules/replay.hpp"

namespace engine {

class SceneObject;

/// On a button whose presses are no part of the run: the share button (a picture of the screen changes
/// nothing the run's rules see, and playing the run again must take none). The recorder leaves its presses
/// out, and a replay that holds one from before presses nothing there.
class OutsideTheRun : public Component {};

/// Records every run as a Replay: from a level's entry on the map, each game tap and each input of the
/// in-level screens (a button pressed or a panel answering Back: a retry, a snail, a character picked on
/// the game-over card, the help panel closed) at its physics step, what the game saw (levels finished,
/// diamonds, score, where it ended), and the runner's path for a ghost.
/// Only what the run's rules see is recorded. A press on another canvas (the level map behind an entry,
/// the erase question, an ad) or on a button outside the run changes nothing of it. A pause is not recorded:
/// its frames run no game time, physics or update, so they do not count and cannot change the run; the way
/// back to the map from the pause card is recorded as the level's own Back button, which does the same. At
/// each end of the run (a fall, the end of the game, the way back to the map after a run that was still
/// going) the replay so far goes to the sink. The game's components call the hooks below.
class RunRecorder : public EngineSystem {
  public:
    /// The ghost's sampling: a point every this many physics steps.
    static constexpr uint32_t kGhostEvery = 10;

    explicit RunRecorder(Engine& engine);
    ~RunRecorder() override;

    using Sink = std::function<void(const Replay&)>;
    /// Where finished replays go (the shelf in the data folder); none by default.
    void setSink(Sink sink) { sink_ = std::move(sink); }
    /// The seed the next run's random draws start from (a replay's); without it each run draws one.
    void setNextSeed(std::optional<uint64_t> seed) { nextSeed_ = seed; }
    /// While muted (a replay being watched) no run goes to the sink or counts as the last one.
    void setMuted(bool muted) { muted_ = muted; }
    /// Forgets the run being recorded (the scene it ran in is going away).
    void abandon() { recording_ = false; }
    /// The last run that ended (what the game-over card's "Watch again" plays), if any.
    const std::optional<Replay>& lastEnded() const { return lastEnded_; }
    /// How many runs have ended and been kept so far, and begun.
    uint64_t ended() const { return ended_; }
    uint64_t begun() const { return begun_; }
    /// The steps at which the run's first runner, and its latest, were placed.
    uint32_t firstRunnerAt() const { return firstRunnerAt_; }
    uint32_t runnerAt() const { return runnerAt_; }

    // Hooks of the game.
    /// A level is entered from the map: a new recording starts here.
    void beginRun(int level);
    /// A runner (a character or the snail) was placed and starts running.
    void runnerPlaced(const SceneObject& runner);
    void levelFinished(int level, int taken, int held);
    /// The runner fell on a hazard in `level` with `score` and `taken` diamonds of that level.
    void fell(int level, int score, int taken);
    /// The runner passed the last level.
    void endedGame(int level, int score);
    /// The map is shown again.
    void left();
    /// A rewarded video was watched to the end (its reward is on its way to the shop).
    void videoWatched();

    /// A recorded run is being played again: its rewarded videos come from the replay, so the game shows
    /// none of the ad service's.
    void setPlayingBack(bool on) { playingBack_ = on; }
    bool playingBack() const { return playingBack_; }

    bool recording() const { return recording_; }
    /// The run being recorded, or the last one.
    const Replay& replay() const { return replay_; }
    /// Physics steps since the run's start, and the frame among those that saw that count (see RunMoment):
    /// the frame that runs now, or between frames the last one.
    RunMoment now();
    /// The content hash of the engine's resources, worked out once.
    const std::string& content();
    /// Takes `hash` as the content hash instead of working it out: for a caller that has worked it out
    /// already for engines on the same content (the board plays many replays, each in a fresh engine).
    void knownContent(std::string hash) { content_ = std::move(hash); }
    /// With `on`, a run's content hash is worked out only when the run ends and is handed on (to the sink, as
    /// the last one), not as it begins: for a caller that plays many runs in fresh engines and hands few of
    /// them on (the campaign check), where hashing every content file would cost more than a level.
    void deferContent(bool on) { deferContent_ = on; }

    void fixedStep(float seconds) override;
    void beforeUpdate() override;
    void afterUpdate() override;

  private:
    /// A press or a Back answered on `object`, when the run sees it.
    void noteInput(SceneObject& object);
    /// Whether the run's rules see an input on `object`: a frame that runs game time (or between frames,
    /// not paused), on the in-level canvas.
    bool runSees(const SceneObject& object) const;
    /// Brings the frame counter up to the frame that runs now (once per frame, whoever asks first).
    void countFrame();
    void finish(std::string_view end, int level, int score, int taken);

    Engine& engine_;
    Sink sink_;
    std::optional<uint64_t> nextSeed_;
    bool recording_ = false;
    bool playingBack_ = false;
    /// A runner has been placed since the last end: leaving now ends a run.
    bool runnerOut_ = false;
    bool characterKnown_ = false;
    Replay replay_;
    uint64_t stepBase_ = 0;
    uint64_t countedFrame_ = 0;
    RunMoment frameMoment_;
    bool sawFrame_ = false;
    /// The run held game time longer than a replay may say (kMaxFramesPerStep): it goes to no sink.
    bool unkept_ = false;
    /// Where the last recorded input came: its frame, and whether inside it (a leave it explains).
    uint64_t inputFrame_ = 0;
    bool inputInFrame_ = false;
    std::pair<float, float> lastPoint_{0, 0};
    std::string content_;
    bool deferContent_ = false;
    bool muted_ = false;
    std::optional<Replay> lastEnded_;
    uint64_t ended_ = 0;
    uint64_t begun_ = 0;
    uint32_t firstRunnerAt_ = 0;
    uint32_t runnerAt_ = 0;
    std::shared_ptr<RunRecorder*> alive_;
};

/// The engine's recorder, made on first use.
RunRecorder& runRecorder(Engine& engine);

}  // namespace engine
