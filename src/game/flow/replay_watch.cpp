/*
 * Plays a recorded run in the game scene and shows the controls for it. watch swaps the settings
 * store and reloads the scene (Starting), enter presses the level button (Playing), and the state
 * becomes Over when the replay driver is finished or the level cannot be entered; leave gives the
 * player's store back and returns to Idle. The driver supplies the input, while the run recorder
 * supplies the moments and the outcome. The panel reads this state in each update and, when no
 * replay is watched, can move a ghost along the best run's path.
 */
#include "game/flow/replay_watch.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/replay_driver.hpp"
#include "game/flow/replay_shelf.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/rules/assist.hpp"
#include "game/rules/progress.hpp"

namespace engine {

namespace {

constexpr std::string_view kGameScene = "LevelGame";

/// A store in memory holding what the run started from.
std::unique_ptr<SettingsStore> storeFor(const Replay& replay) {
    // The store starts empty and gets only what the replay recorded, so none of the player's own
    // progress shows in the watched run.
    auto store = std::make_unique<SettingsStore>();
    const RunStart& s = replay.start;
    store->setInt(progress::kValueMaxLevel, s.maxLevel);
    store->setInt(progress::kCheck, s.check);
    store->setInt(progress::kRandomNumber, s.randomCharacter);
    for (const int c : s.chosen) store->setInt(progress::choosed(c), 1);
    store->setInt(progress::kSnail, s.snails);
    store->setInt(progress::kDiamondTotal, s.diamonds);
    store->setInt(progress::kHelpPanel, s.helpSeen ? 1 : 0);
    for (const int slot : s.unlocked) store->setInt(progress::unlocked(slot), 1);
    if (s.signedIn) store->setInt(progress::kFBCharacter, 1);
    setAssist(*store, replay.assist);
    return store;
}

Button* levelButton(int level) {
    LevelManager* levels = LevelManager::_instance.get();
    // Levels count from 1 and the list from 0, so level 3 is Level[2]. The number comes from a
    // replay and may lie outside the list; enter treats the null result as a level it cannot
    // enter.
    if (!levels || level < 1 || level > static_cast<int>(levels->Level.size())) return nullptr;
    SceneObject* holder = levels->Level[static_cast<size_t>(level - 1)].get();
    SceneObject* button = holder ? holder->child("ButtonLevel") : nullptr;
    return button ? button->getComponent<Button>() : nullptr;
}

std::filesystem::path shelfFolder(const Engine& engine) {
    const std::filesystem::path& data = persistentDataPath(engine);
    return data.empty() ? std::filesystem::path() : data;
}

}  // namespace

ReplayWatch& replayWatch(Engine& engine) {
    if (ReplayWatch* existing = engine.system<ReplayWatch>()) return *existing;
    return engine.addSystem(std::make_unique<ReplayWatch>(engine));
}

bool watchingReplay(Engine& engine) {
    // Looked up without creating it, so merely asking does not add the system to the engine.
    const ReplayWatch* watch = engine.system<ReplayWatch>();
    return watch && watch->watching();
}

std::string watchReplayText(Engine& engine, const std::string& text) {
    // Refused before the reader parses it: a body over the cap is not a replay of this game.
    if (text.size() > kMaxReplayBytes) return "too large";
    ReplayRead read = readReplay(text, runRecorder(engine).content());
    if (!read.replay) {
        log().warning("replay: a fetched replay is refused: " + read.error);
        switch (read.refusal) {
            case ReplayRefusal::Version:
                return "made by another version of the game";
            case ReplayRefusal::Content:
                return "recorded on other levels";
            case ReplayRefusal::Unreadable:
                break;
        }
        return "damaged or not a replay";
    }
    // Tried last, so a bad text is reported as bad even while another replay plays.
    if (!replayWatch(engine).watch(std::move(*read.replay))) return "a replay is already playing";
    return "";
}

bool ReplayWatch::watch(Replay replay) {
    // A second swap would put the first replay's memory store into players_, over the player's
    // own.
    if (watching()) return false;
    // The player's progress is committed as it stands and set aside untouched until the watch ends.
    engine_.settings().flush();
    // players_ owns the player's store until leave swaps it back. The replay is still read here
    // and for the seed and outcome below, so it is moved into pending_ only after them.
    players_ = engine_.swapSettings(storeFor(replay));
    engine_.input().holdPlayer(true);
    RunRecorder& recorder = runRecorder(engine_);
    // The player's run under way is given up first; the seed then waits for the next run, the one
    // the watch enters.
    recorder.abandon();
    recorder.setMuted(true);
    recorder.setNextSeed(replay.seed);
    recorded_ = replay.outcome;
    pending_ = std::move(replay);
    state_ = State::Starting;
    // Cleared before the load is asked for, because beforeSceneLoad sets it and that signal must
    // not be wiped afterwards.
    sceneLoaded_ = false;
    // enter waits while time is paused, so a watch begun from a paused game would not get under
    // way without this.
    engine_.time().setPaused(false);
    engine_.loadScene(kGameScene);
    return true;
}

void ReplayWatch::beforeUpdate() {
    // A run entered between frames is left to endFrame, so the replay's first moment falls in the
    // same part of the frame as the recorded one.
    if (pending_ && !pending_->entryBetweenFrames) enter();
}

void ReplayWatch::enter() {
    // A scene loaded in frame 100 is entered in frame 101 at the earliest. Sooner, the level
    // button could belong to the old scene or to objects that have not started.
    if (state_ != State::Starting || !pending_ || !sceneLoaded_ || engine_.time().paused() ||
        engine_.time().frameCount() <= loadedAt_)
        return;
    if (engine_.activeSceneName() != kGameScene) {
        // Another scene was asked for in the same frame (and came last): the watch gives way to it.
        log().info("replay: the watch gave way to the scene '" + engine_.activeSceneName() + "'");
        pending_.reset();
        state_ = State::Over;
        leave();
        return;
    }
    Button* entry = levelButton(pending_->level);
    ReplayDriver& driver = replayDriver(engine_);
    // start clears the driver's entered flag, so it has to come before the press, with markEntered
    // after it. The null entry tells the driver that the press is made here.
    driver.start(*pending_, nullptr);
    if (entry && entry->press()) {
        driver.markEntered();
        state_ = State::Playing;
    } else {
        log().error("replay: level " + std::to_string(pending_->level) + " cannot be entered to watch it");
        // Over rather than Idle: the player's store is still set aside, and leave does its work
        // only while the state is not Idle.
        state_ = State::Over;
    }
    // Cleared on success and failure alike, so the entry is not tried again. The driver already
    // has its own copy.
    pending_.reset();
}

void ReplayWatch::endFrame() {
    if (pending_ && pending_->entryBetweenFrames) {
        enter();
        // The driver's afterFrame first runs at the end of the next frame, not in the one that
        // entered the level.
        return;
    }
    if (state_ != State::Playing) return;
    ReplayDriver& driver = replayDriver(engine_);
    driver.afterFrame();
    // over is the normal end; exhausted ends a run that has strayed from its recording and would
    // otherwise keep the state at Playing.
    if (driver.over(runRecorder(engine_)) || driver.exhausted(runRecorder(engine_))) state_ = State::Over;
}

RunOutcome ReplayWatch::seen() const {
    const RunRecorder* recorder = engine_.system<RunRecorder>();
    return recorder ? recorder->replay().outcome : RunOutcome{};
}

std::optional<std::string> ReplayWatch::difference() const {
    // A text rather than an empty result, so asking too early cannot be taken for a match.
    if (state_ != State::Over) return std::string("the replay is not over");
    return recorded_.firstDifference(seen());
}

void ReplayWatch::skipToEnd() {
    if (state_ != State::Playing) return;
    // Does for each frame what endFrame does while playing, and returns false once the run is
    // over.
    engine_.fastForward([this] {
        ReplayDriver& driver = replayDriver(engine_);
        driver.afterFrame();
        if (driver.over(runRecorder(engine_)) || driver.exhausted(runRecorder(engine_))) state_ = State::Over;
        return state_ == State::Playing;
    });
}

void ReplayWatch::leave() {
    if (!watching()) return;
    replayDriver(engine_).stop();
    RunRecorder& recorder = runRecorder(engine_);
    // The watched run is dropped while the recorder is still muted. Clearing the seed below keeps
    // the replay's from reaching the player's next run, which matters if the watch ended before
    // its level was entered.
    recorder.abandon();
    recorder.setMuted(false);
    recorder.setNextSeed(std::nullopt);
    // Done before the scene loads, so the map is built from the player's progress. The replay's
    // memory store, handed back by the swap, is discarded.
    if (players_) engine_.swapSettings(std::move(players_));
    engine_.input().holdPlayer(false);
    engine_.time().setPaused(false);
    // Set before the load as well: markMapEntries hides the map's watch buttons for as long as a
    // replay counts as watched.
    state_ = State::Idle;
    engine_.loadScene(kGameScene);
}

// ---- The panel ----

InstanceSlot<ReplayPanel> ReplayPanel::_instance;

void ReplayPanel::awake() {
    _instance.claim(this);
    defineAction("WatchLast", [this] { WatchLast(); });
    defineAction("WatchBest", [this] { WatchBest(); });
    defineAction("SkipToEnd", [this] { SkipToEnd(); });
    defineAction("EndWatch", [this] { EndWatch(); });
    defineAction("ToggleRaceBest", [this] { ToggleRaceBest(); });
}

void ReplayPanel::start() {
    if (Text* text = raceCaption.get())
        text->setText(engine().settings().getInt(progress::kRaceBest) == 1 ? "Race your best: on"
                                                                           : "Race your best: off");
    if (ghost) ghost->setActive(false);
    markMapEntries();
    // start has just marked the entries, so the count is noted to keep the first update from doing
    // it again.
    if (const RunRecorder* recorder = engine().system<RunRecorder>()) markedAt_ = recorder->ended();
}

void ReplayPanel::markMapEntries() {
    LevelManager* levels = LevelManager::_instance.get();
    const std::filesystem::path data = shelfFolder(engine());
    if (!levels) return;
    const bool watching = watchingReplay(engine());
    for (size_t i = 0; i < levels->Level.size(); ++i) {
        SceneObject* holder = levels->Level[i].get();
        SceneObject* button = holder ? holder->child("Watch") : nullptr;
        if (!button) continue;
        std::error_code ec;
        // Level[0] goes with "best-1.json". Only the file's presence is tested here, so WatchBest
        // must still cope with one that does not read.
        const bool kept =
            !watching && !data.empty() &&
            std::filesystem::exists(data / "replays" / ("best-" + std::to_string(i + 1) + ".json"), ec);
        button->setActive(kept);
    }
}

void ReplayPanel::update() {
    const ReplayWatch* watch = engine().system<ReplayWatch>();
    const bool watching = watch && watch->watching();
    if (overlay) overlay->setActive(watching);
    const bool over = watch && watch->state() == ReplayWatch::State::Over;
    if (Text* text = caption.get()) text->setText(over ? "Replay: the end" : "Replay");
    // The overlay stays up after the end so the player can still leave; only Skip goes.
    if (skip) skip->setActive(watching && !over);
    const RunRecorder* recorder = engine().system<RunRecorder>();
    if (watchLast) watchLast->setActive(!watching && recorder && recorder->lastEnded());
    followGhost(watching);
    // A run kept since may be a level's new best.
    if (recorder && recorder->ended() != markedAt_) {
        markedAt_ = recorder->ended();
        markMapEntries();
    }
}

void ReplayPanel::WatchLast() {
    const RunRecorder* recorder = engine().system<RunRecorder>();
    if (!recorder || !recorder->lastEnded()) return;
    // watch takes the replay by value, so abandoning the recorder's run inside it works on
    // something other than this copy.
    replayWatch(engine()).watch(*recorder->lastEnded());
}

void ReplayPanel::WatchBest() {
    // The map entries share one action, so the level is found from the pressed button: its parent
    // is matched by identity against the level list. A level of 0 means no match and is turned
    // away below.
    SceneObject* pressed = eventSystem(engine()).selected();
    SceneObject* holder = pressed ? pressed->parent() : nullptr;
    LevelManager* levels = LevelManager::_instance.get();
    if (!holder || !levels) return;
    int level = 0;
    for (size_t i = 0; i < levels->Level.size(); ++i)
        if (levels->Level[i].get() == holder) level = static_cast<int>(i) + 1;
    const std::filesystem::path data = shelfFolder(engine());
    if (data.empty() || level < 1) return;
    const std::optional<Replay> best = ReplayShelf(data).best(level, runRecorder(engine()).content());
    if (!best) {
        log().info("replay: no best run of level " + std::to_string(level) + " to watch");
        return;
    }
    replayWatch(engine()).watch(*best);
}

// With every = 5 and step 12, `at` is 12 / 5 - 1 = 1.4, so the result lies 0.4 of the way from
// points[1] (step 10) to points[2] (step 15). Steps before the first point give nothing, like
// those past the last.
std::optional<Vec2> ReplayPanel::ghostAt(const GhostPath& path, double step) {
    // points[i] is where the runner was after (i + 1) * every steps.
    const double at = step / path.every - 1;
    // The empty test must come first, since size() - 1 would wrap round on an empty path.
    if (path.points.empty() || at < 0 || at > static_cast<double>(path.points.size() - 1))
        return std::nullopt;
    const size_t i = static_cast<size_t>(at);
    // Exactly on the last point there is no next one, so j stays at i and t is 0.
    const size_t j = std::min(i + 1, path.points.size() - 1);
    const float t = static_cast<float>(at - static_cast<double>(i));
    const auto [x0, y0] = path.points[i];
    const auto [x1, y1] = path.points[j];
    return Vec2{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t};
}

void ReplayPanel::followGhost(bool watching) {
    SceneObject* runner = ghost.get();
    if (!runner) return;
    RunRecorder* recorder = engine().system<RunRecorder>();
    const bool racing = !watching && recorder && recorder->recording() &&
                        engine().settings().getInt(progress::kRaceBest) == 1;
    if (!racing) {
        runner->setActive(false);
        return;
    }
    // The shelf is read once per run, not in each frame. raced_ is emptied first so that a level
    // without a best run does not keep the previous ghost.
    if (racedRun_ != recorder->begun()) {
        // A new run: its level's best, when that run began at this level too (so their steps line up).
        racedRun_ = recorder->begun();
        raced_.reset();
        const int level = recorder->replay().level;
        const std::filesystem::path data = shelfFolder(engine());
        if (!data.empty())
            if (auto best = ReplayShelf(data).best(level, recorder->content()); best && best->level == level)
                raced_ = best->ghost;
    }
    // Each attempt races the best run from its start: the best's first runner and this one placed alike.
    const RunMoment now = recorder->now();
    // With the first runner placed at step 10, the present one at 210 and now at 260, this gives
    // 260 - 210 + 10 = 60: the ghost is 50 steps past its start, as the runner is. On the first
    // attempt the two placements cancel out.
    const double step = static_cast<double>(now.step) - recorder->runnerAt() + recorder->firstRunnerAt();
    const std::optional<Vec2> at =
        raced_ && PlayerController::_instance ? ghostAt(*raced_, step) : std::nullopt;
    runner->setActive(at.has_value());
    if (!at) return;
    // Placed for the physics state, as the runner is, and drawn carried on along its path as the runner is.
    runner->transform().setPosition({at->x, at->y, 0});
    DrawnMotion& motion = engine().motion();
    motion.follow(*runner);
    // At the path's end there is no next point, so the present one stands in and the rate becomes
    // zero.
    const Vec2 next = ghostAt(*raced_, step + 1).value_or(*at);
    // The move over one step divided by the step's length gives a speed per second: 0.1 in a step
    // of 0.02 s would be 5.
    motion.setRate(*runner, Vec3{next.x - at->x, next.y - at->y, 0} * (1 / Time::kFixedStep));
}

void ReplayPanel::ToggleRaceBest() {
    SettingsStore& settings = engine().settings();
    // Whatever is not 1, an unset value included, counts as off, so the first press turns the race
    // on.
    const bool on = settings.getInt(progress::kRaceBest) != 1;
    settings.setInt(progress::kRaceBest, on ? 1 : 0);
    settings.flush();
    if (Text* text = raceCaption.get()) text->setText(on ? "Race your best: on" : "Race your best: off");
}

void ReplayPanel::SkipToEnd() {
    replayWatch(engine()).skipToEnd();
}

void ReplayPanel::EndWatch() {
    // leave returns at once when nothing is watched, so a stray press does not reload the scene.
    replayWatch(engine()).leave();
}

}  // namespace engine
