/*
 * Feeds a recorded run back into the game as input. beforeUpdate plays what a frame's updates saw
 * and afterFrame plays what was done between frames; both take the current moment from the run
 * recorder. Separate cursors walk the taps, presses and rewards and move only forward until start
 * sets them back. No recorded input goes out before the level is entered, either through the entry
 * button here or by a caller that reports it with markEntered.
 */
#include "game/flow/replay_driver.hpp"

#include <algorithm>

#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/back_target.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/demo.hpp"
#include "game/flow/run_recorder.hpp"

namespace engine {

ReplayDriver& replayDriver(Engine& engine) {
    if (ReplayDriver* existing = engine.system<ReplayDriver>()) return *existing;
    return engine.addSystem(std::make_unique<ReplayDriver>(engine));
}

void ReplayDriver::start(Replay replay, Button* entry) {
    replay_ = std::move(replay);
    entry_ = entry;
    // Cleared here, so a caller that presses the level button itself must call markEntered after
    // start, not before it.
    entered_ = false;
    nextTap_ = 0;
    nextPress_ = 0;
    nextReward_ = 0;
    framesSeen_ = 0;
    missed_.clear();
}

void ReplayDriver::stop() {
    replay_.reset();
    entry_ = nullptr;
    entered_ = false;
}

void ReplayDriver::beforeUpdate() {
    if (!replay_) return;
    if (entry_) {
        // The exchange empties entry_ before press() runs, so the button is tried once. If it
        // refuses, entered_ stays false and no input is played.
        entered_ = std::exchange(entry_, nullptr)->press();
        return;
    }
    if (!entered_) return;
    const RunMoment now = runRecorder(engine_).now();
    const auto& taps = replay_->taps;
    while (nextTap_ < taps.size() && taps[nextTap_] < now) ++nextTap_;  // a moment this run never saw
    if (nextTap_ < taps.size() && taps[nextTap_] == now) {
        engine_.input().pressReplayTap();
        ++nextTap_;
    }
    pressDue(now, /*betweenFrames=*/false);
    rewardsDue(now, /*betweenFrames=*/false);
}

void ReplayDriver::afterFrame() {
    if (!replay_) return;
    // Counted even before the level is entered; exhausted measures its frame limit against this.
    ++framesSeen_;
    if (!entered_) return;
    const RunMoment now = runRecorder(engine_).now();
    pressDue(now, /*betweenFrames=*/true);
    rewardsDue(now, /*betweenFrames=*/true);
}

bool ReplayDriver::done() const {
    // A press that was skipped or could not be made still counts as played, because its cursor has
    // moved past it.
    return !replay_ || (nextTap_ >= replay_->taps.size() && nextPress_ >= replay_->presses.size() &&
                        nextReward_ >= replay_->rewards.size());
}

uint32_t ReplayDriver::lastStep() const {
    if (!replay_) return 0;
    // Starting from the recorded end covers a run that went on after its last input: an end at 900
    // with a last press at 850 gives 900. Reading back() as the latest relies on each list being
    // in time order.
    uint32_t last = replay_->outcome.endStep;
    if (!replay_->taps.empty()) last = std::max(last, replay_->taps.back().step);
    if (!replay_->presses.empty()) last = std::max(last, replay_->presses.back().at.step);
    if (!replay_->rewards.empty()) last = std::max(last, replay_->rewards.back().at.step);
    return last;
}

bool ReplayDriver::over(RunRecorder& recorder) const {
    if (!entered_) return false;
    if (!recorder.recording()) return true;
    // With a last step of 900 the run is over at step 925 at the earliest, and then only if its
    // outcome is no longer "open".
    return done() && recorder.now().step >= lastStep() + kSettleSteps &&
           recorder.replay().outcome.end != "open";
}

bool ReplayDriver::exhausted(RunRecorder& recorder) const {
    if (!replay_) return false;
    constexpr uint64_t kStepsPast = 10 * 50;
    const uint64_t stopAt = lastStep() + kStepsPast;
    // Display frames up to three times the game's, and the longest hold a replay can say (an hour).
    const uint64_t frameLimit = 3 * (2 * stopAt + kMaxFramesPerStep + 600);
    // The step test stops a run that plays on past its recording; the frame test stops one whose
    // steps no longer advance.
    return recorder.now().step > stopAt || framesSeen_ > frameLimit;
}

void ReplayDriver::pressDue(RunMoment now, bool betweenFrames) {
    while (nextPress_ < replay_->presses.size()) {
        const RunPress& press = replay_->presses[nextPress_];
        // Unlike a stale tap, a press whose moment has passed is still made: one recorded at step
        // 40 goes out at step 42, in whichever half of the frame comes first.
        if (now < press.at) return;
        if (press.at == now && press.betweenFrames != betweenFrames) return;
        ++nextPress_;
        SceneObject* object = engine_.scene().findPath(press.path);
        // A press outside the run (an older recorder kept the share button's) is not made again.
        if (object && object->getComponent<OutsideTheRun>()) continue;
        // playInput stands first in the condition, so later presses are still made after a miss;
        // only the first miss is kept.
        if (!playInput(object) && missed_.empty())
            missed_ = "the button '" + press.path + "' could not be pressed at step " +
                      std::to_string(press.at.step);
    }
}

void ReplayDriver::rewardsDue(RunMoment now, bool betweenFrames) {
    while (nextReward_ < replay_->rewards.size()) {
        const RunReward& reward = replay_->rewards[nextReward_];
        if (now < reward.at) return;
        if (reward.at == now && reward.betweenFrames != betweenFrames) return;
        ++nextReward_;
        if (Demo* demo = Demo::_instance.get()) {
            demo->HandleShowResult(ShowResult::Finished);
        } else if (missed_.empty()) {
            missed_ = "no ads object took the video watched at step " + std::to_string(reward.at.step);
        }
    }
}

bool ReplayDriver::playInput(SceneObject* object) {
    if (!object) return false;
    // A Button decides alone: if it refuses, the back targets are not tried.
    if (Button* button = object->getComponent<Button>()) return button->press();
    for (BackTarget* target : object->getComponents<BackTarget>()) {
        if (!target->enabled() || !object->activeInHierarchy() || !target->onBack) continue;
        // The handler is copied so that it outlives the call even if it replaces or destroys the
        // target it came from.
        const std::function<bool()> handler = target->onBack;
        if (handler()) return true;
    }
    return false;
}

}  // namespace engine
