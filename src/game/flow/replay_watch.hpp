#pragma once

#include <memory>
#include <optional>

#include "engine/engine.hpp"
#include "engine/math.hpp"
#include "engine/object.hpp"
#include "game/rules/replay.hpp"

namespace engine {

class SettingsStore;
class Text;

/// Plays a recorded run in the game itself for the player to watch, at normal speed: the game scene
/// starts again on a store of its own in memory (the run's progress at its start; the player's store is
/// committed and set aside, so nothing is saved and nothing unlocks), the player's taps and keys steer
/// nothing, no ad shows and no score is reported. Skip runs the rest undrawn to the end; Back (or the end
/// and Back) puts the player's store back and starts the game again at the map.
class ReplayWatch : public EngineSystem {
  public:
    enum class State { Idle, Starting, Playing, Over };

    explicit ReplayWatch(Engine& engine) : engine_(engine) {}

    /// Starts watching `replay`; false when one is already being watched.
    bool watch(Replay replay);
    /// Runs the rest of the run at once (undrawn) to its end.
    void skipToEnd();
    /// Leaves the replay for the player's own game.
    void leave();

    State state() const { return state_; }
    /// Once the run is over: the first way what the game saw now differs from what the replay recorded
    /// (empty when it matches), and what it saw.
    std::optional<std::string> difference() const;
    RunOutcome seen() const;
    bool watching() const { return state_ != State::Idle; }

    void beforeUpdate() override;
    void endFrame() override;
    void beforeSceneLoad() override {
        sceneLoaded_ = true;
        loadedAt_ = engine_.time().frameCount();
    }
    bool runsWhilePaused() const override { return true; }

  private:
    /// Presses the replay's level on the map: inside the frame's updates, or at its end for a run entered
    /// between frames.
    void enter();

    Engine& engine_;
    State state_ = State::Idle;
    RunOutcome recorded_;
    std::optional<Replay> pending_;
    std::unique_ptr<SettingsStore> players_;
    /// The game scene has been loaded again since the watch began.
    bool sceneLoaded_ = false;
    /// The frame it was loaded in: its objects start in the next.
    uint64_t loadedAt_ = 0;
};

/// The engine's replay watch, made on first use.
ReplayWatch& replayWatch(Engine& engine);
/// True while a replay is watched: ads, score reports and saves stay off.
bool watchingReplay(Engine& engine);
/// Watches a replay that came from outside (a board's): its text is read and checked like a file of the
/// shelf (size, format, this game's content) before anything plays. "" once the watch has begun, else a
/// short reason for the player (the reader's own goes to the log).
std::string watchReplayText(Engine& engine, const std::string& text);

/// The watch's face in the game scene: the "Replay" badge with Skip and Back while a replay plays, and
/// the "Watch again" buttons (the game-over card's: the run just ended; each map entry's: that level's best
/// run, shown where one is kept).
class ReplayPanel : public Component {
  public:
    static InstanceSlot<ReplayPanel> _instance;

    /// The overlay shown while a replay plays, and its caption (which says when the run is over).
    Ref<SceneObject> overlay;
    Ref<Text> caption;
    /// Skip to end, hidden once the run is over.
    Ref<SceneObject> skip;
    /// The game-over card's "Watch again".
    Ref<SceneObject> watchLast;
    /// The options' "Race your best" caption, and the ghost: a translucent runner on the best run's path.
    Ref<Text> raceCaption;
    Ref<SceneObject> ghost;

    void awake() override;
    void start() override;
    void update() override;

    void WatchLast();
    /// From a map entry's button: the entry's level is its parent's name.
    void WatchBest();
    void SkipToEnd();
    void EndWatch();
    void ToggleRaceBest();
    /// Where the ghost is at `step` of the run (between its points), or nothing past its path's end.
    static std::optional<Vec2> ghostAt(const GhostPath& path, double step);

  private:
    void markMapEntries();
    /// The recorder's count of ended runs when the map's entries were last marked.
    uint64_t markedAt_ = 0;
    void followGhost(bool watching);
    /// The best run raced in the current run (its path), and the recorder's run it was loaded for.
    std::optional<GhostPath> raced_;
    uint64_t racedRun_ = 0;
};

}  // namespace engine
