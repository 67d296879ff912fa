/*
 * Builds a Replay of one play of the game while it happens. beginRun clears the old record and
 * fixes the random seed and the step origin; the frame hooks then advance a (step, frame) moment,
 * and taps, presses and rewards are stamped with it. fell, endedGame and left all close a run
 * through finish, which fills in the outcome and hands a copy to the sink. A fall does not stop
 * the recording, so a retry adds to the same replay until left or abandon switches it off.
 */
#include "game/flow/run_recorder.hpp"

#include <charconv>

#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/parts/score_manager.hpp"
#include "game/rules/assist.hpp"
#include "game/rules/names.hpp"
#include "game/rules/progress.hpp"

namespace engine {

namespace {

/// A character's number from its object's name ("7"); -1 for anything else (the snail).
int characterNumber(const SceneObject& runner) {
    const std::string& name = runner.name();
    int n = -1;
    // The whole name must be digits: for "7b" parsing stops at the b, so `end` falls short of the
    // name's end and the result is -1. A name like "-3" parses, which is why n < 0 is tested too.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (error != std::errc() || end != name.data() + name.size() || n < 0 || n >= progress::kCharacterCount)
        return -1;
    return n;
}

// Snapshot of the saved values at the run's start, taken before play can change them. The two
// lists hold character indexes in ascending order, and only a stored 1 puts a character in.
RunStart startOf(const SettingsStore& settings) {
    RunStart s;
    s.maxLevel = settings.getInt(progress::kValueMaxLevel);
    s.check = settings.getInt(progress::kCheck);
    s.randomCharacter = settings.getInt(progress::kRandomNumber);
    for (int i = 0; i < progress::kCharacterCount; ++i)
        if (settings.getInt(progress::choosed(i)) == 1) s.chosen.push_back(i);
    s.snails = settings.getInt(progress::kSnail);
    s.diamonds = settings.getInt(progress::kDiamondTotal);
    s.helpSeen = settings.getInt(progress::kHelpPanel) == 1;
    for (int i = 0; i < progress::kCharacterCount; ++i)
        if (settings.getInt(progress::unlocked(i)) == 1) s.unlocked.push_back(i);
    // Only the key's presence counts, so a stored 0 still means signed in.
    s.signedIn = settings.hasKey(progress::kFBCharacter);
    return s;
}

// left() gets no level from its caller and works it out here; a saved value of 4 goes to
// campaignLevel as 5.
int playedLevel(const SettingsStore& settings) {
    return progress::campaignLevel(settings.getInt(progress::kValuePlayLevel) + 1);
}

}  // namespace

RunRecorder::RunRecorder(Engine& engine) : engine_(engine), alive_(std::make_shared<RunRecorder*>(this)) {
    // The event system may outlive the recorder as the engine shuts down: the observer holds it weakly.
    const auto observer = [alive = std::weak_ptr<RunRecorder*>(alive_)](SceneObject& object) {
        if (const auto recorder = alive.lock()) (*recorder)->noteInput(object);
    };
    // One observer serves both channels, so button presses and Back answers share one list in the
    // order they came.
    eventSystem(engine).addPressObserver(observer);
    eventSystem(engine).setBackObserver(observer);
}

RunRecorder::~RunRecorder() = default;

RunRecorder& runRecorder(Engine& engine) {
    if (RunRecorder* existing = engine.system<RunRecorder>()) return *existing;
    return engine.addSystem(std::make_unique<RunRecorder>(engine));
}

// A run still being recorded is overwritten here without reaching the sink; lastEnded_ keeps the
// last one handed on.
void RunRecorder::beginRun(int level) {
    SettingsStore& settings = engine_.settings();
    replay_ = Replay{};
    // Left empty when deferred; finish() fills it before the replay is handed on.
    replay_.content = deferContent_ ? std::string() : content();
    replay_.level = level;
    replay_.start = startOf(settings);
    replay_.assist = assistEnabled(settings);
    replay_.entryBetweenFrames = !engine_.inFrame();
    // A preset seed serves one run only. Otherwise the seed is drawn before the generator is
    // reseeded with it below.
    replay_.seed = nextSeed_ ? *nextSeed_ : engine_.random().draw();
    nextSeed_.reset();
    replay_.ghost.every = kGhostEvery;
    // From here the run's random draws and its frames against its physics steps fall the same way
    // whatever came before it.
    engine_.random().seed(replay_.seed);
    engine_.alignPhysicsClock();
    // Steps in the replay are relative to this count: with a base of 1200, engine step 1235 is
    // recorded as 35.
    stepBase_ = engine_.time().stepCount();
    countedFrame_ = 0;
    // frameMoment_ is reset to step 0, frame 0, so without this flag the first frame seen at step
    // 0 would look like a repeat and be numbered 1.
    sawFrame_ = false;
    unkept_ = false;
    frameMoment_ = {};
    recording_ = true;
    runnerOut_ = false;
    characterKnown_ = false;
    ++begun_;
}

void RunRecorder::runnerPlaced(const SceneObject& runner) {
    if (!recording_) return;
    runnerOut_ = true;
    // Also reopens a run that a fall had closed, when a retry places the next runner; finish()
    // overwrites it.
    replay_.outcome.end = "open";
    runnerAt_ = static_cast<uint32_t>(engine_.time().stepCount() - stepBase_);
    // The character and firstRunnerAt_ stay those of the run's first runner; later ones move only
    // runnerAt_.
    if (!characterKnown_) {
        firstRunnerAt_ = runnerAt_;
        replay_.character = characterNumber(runner);
        characterKnown_ = true;
    }
}

// Counts the running frame first, so a caller that asks before beforeUpdate still gets this frame
// and not the previous one.
RunMoment RunRecorder::now() {
    if (recording_ && engine_.inFrame() && !engine_.time().frameHeld()) countFrame();
    return frameMoment_;
}

const std::string& RunRecorder::content() {
    if (content_.empty()) content_ = contentHash(engine_.resources());
    return content_;
}

// Numbers the frames that share a step count: frames seen at steps 4, 4 and 5 become (4, 0), (4,
// 1) and (5, 0). The early return lets several callers ask within one frame without counting it
// twice.
void RunRecorder::countFrame() {
    const uint64_t frame = engine_.time().frameCount();
    if (frame == countedFrame_) return;
    countedFrame_ = frame;
    const auto steps = static_cast<uint32_t>(engine_.time().stepCount() - stepBase_);
    frameMoment_ = {steps, sawFrame_ && steps == frameMoment_.step ? frameMoment_.frame + 1 : 0};
    sawFrame_ = true;
    // Stays set until the next beginRun, so one overlong hold rules out the whole run.
    if (frameMoment_.frame > kMaxFramesPerStep) unkept_ = true;
}

void RunRecorder::beforeUpdate() {
    if (recording_) countFrame();
}

void RunRecorder::afterUpdate() {
    if (!recording_) return;
    // Does nothing if beforeUpdate already counted this frame; it matters when the run began
    // during the update, after that hook had passed.
    countFrame();
    if (gameTap(engine_) && replay_.taps.size() < kMaxReplayEvents) replay_.taps.push_back(frameMoment_);
}

void RunRecorder::fixedStep(float /*seconds*/) {
    if (!recording_) return;
    const uint64_t steps = engine_.time().stepCount() - stepBase_;
    if (steps % replay_.ghost.every != 0 || replay_.ghost.points.size() >= kMaxReplayEvents) return;
    if (PlayerController* runner = PlayerController::_instance.get()) {
        const Vec3 at = runner->transform().position();
        lastPoint_ = {at.x, at.y};
    }
    // With no runner in the scene the last point is repeated, so the list keeps one entry per
    // sampled step and an index still tells the time.
    replay_.ghost.points.push_back(lastPoint_);
}

bool RunRecorder::runSees(const SceneObject& object) const {
    // The pause card's buttons change nothing of the run (no game time passes while it shows).
    if (engine_.time().paused() || (engine_.inFrame() && engine_.time().frameHeld())) return false;
    if (object.getComponent<OutsideTheRun>()) return false;
    const LevelManager* levels = LevelManager::_instance.get();
    const Canvas* screens = levels ? levels->Canvas1.get() : nullptr;
    if (!screens) return false;
    // The walk starts at the object itself and climbs its parents, so an input at any depth under
    // the in-level canvas counts.
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o == &screens->object()) return true;
    return false;
}

void RunRecorder::noteInput(SceneObject& object) {
    if (!recording_ || replay_.presses.size() >= kMaxReplayEvents || !runSees(object)) return;
    const bool between = !engine_.inFrame();
    // The press may be the first to ask in this frame; without this it would carry the previous
    // frame's moment.
    if (!between) countFrame();
    std::string path = object.path();
    if (path.size() > kMaxPressPath) return;
    replay_.presses.push_back(RunPress{frameMoment_, std::move(path), between});
    // left() compares these with its own frame to tell whether this input caused the return to the
    // map.
    inputFrame_ = engine_.time().frameCount();
    inputInFrame_ = !between;
}

void RunRecorder::videoWatched() {
    // Paid whenever it comes (the reward reaches the save even off the level's screens); the run sees it
    // after its last frame that ran game time when it came in a paused one.
    if (!recording_ || replay_.rewards.size() >= kMaxReplayEvents) return;
    const bool between = !engine_.inFrame() || engine_.time().frameHeld();
    if (!between) countFrame();
    replay_.rewards.push_back(RunReward{frameMoment_, between});
}

// Finishing a level does not end the run: results collect in order until one of the ends below.
void RunRecorder::levelFinished(int level, int taken, int held) {
    if (!recording_ || replay_.outcome.levels.size() >= kMaxReplayEvents) return;
    replay_.outcome.levels.push_back(LevelResult{level, taken, held});
}

void RunRecorder::fell(int level, int score, int taken) {
    finish("fall", level, score, taken);
}

void RunRecorder::endedGame(int level, int score) {
    finish("end", level, score, 0);
}

void RunRecorder::left() {
    if (!recording_) return;
    // A way back that no recorded input explains (the pause card's Map) is the level's Back button to the
    // run: both go straight to the map. Made after the last frame that ran game time.
    const bool explained = !replay_.presses.empty() && inputFrame_ == engine_.time().frameCount() &&
                           inputInFrame_ == engine_.inFrame();
    const LevelManager* levels = LevelManager::_instance.get();
    if (runnerOut_ && !explained && levels && levels->Canvas1 && replay_.presses.size() < kMaxReplayEvents) {
        const bool between = !engine_.inFrame() || engine_.time().frameHeld();
        if (!between) countFrame();
        std::string path = levels->Canvas1->object().path() + "/" + std::string(names::kLevelBackButton);
        // Must come before finish(), which copies the replay for the sink.
        replay_.presses.push_back(RunPress{frameMoment_, std::move(path), between});
    }
    // After a fall or the game's end the run was already handed on and runnerOut_ is false, so
    // leaving then only stops the recording.
    if (runnerOut_) {
        const ScoreManager* score = ScoreManager::_instance.get();
        const PlayerController* runner = PlayerController::_instance.get();
        finish("left", playedLevel(engine_.settings()), score ? score->_score : 0,
               runner ? runner->CountItemsEated : 0);
    }
    recording_ = false;
}

// Closes the current attempt but leaves recording_ on; only left() switches it off afterwards.
void RunRecorder::finish(std::string_view end, int level, int score, int taken) {
    if (!recording_) return;
    runnerOut_ = false;
    RunOutcome& outcome = replay_.outcome;
    outcome.end = std::string(end);
    outcome.endLevel = level;
    outcome.endStep = static_cast<uint32_t>(engine_.time().stepCount() - stepBase_);
    outcome.score = score;
    outcome.diamonds = taken;
    if (replay_.content.empty()) replay_.content = content();
    // The outcome is already filled in, so replay() shows how a muted run ended although nothing
    // is kept.
    if (muted_) return;
    // A run held past what a replay can say is neither kept nor offered to watch again.
    if (!unkept_) {
        lastEnded_ = replay_;
        if (sink_) sink_(replay_);
    }
    ++ended_;
}

}  // namespace engine
