#include "game/flow/replay_driver.hpp"

#include <algorithm>

#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/run_recorder.hpp"

namespace engine {

ReplayDriver& replayDriver(Engine& engine) {
    if (ReplayDriver* existing = engine.system<ReplayDriver>()) return *existing;
    return engine.addSystem(std::make_unique<ReplayDriver>(engine));
}

void ReplayDriver::start(Replay replay, Button* entry) {
    replay_ = std::move(replay);
    entry_ = entry;
    entered_ = false;
    nextTap_ = 0;
    nextPress_ = 0;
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
}

void ReplayDriver::afterFrame() {
    if (replay_ && entered_) pressDue(runRecorder(engine_).now(), /*betweenFrames=*/true);
}

bool ReplayDriver::done() const {
    return !replay_ || (nextTap_ >= replay_->taps.size() && nextPress_ >= replay_->presses.size());
}

uint32_t ReplayDriver::lastStep() const {
    if (!replay_) return 0;
    uint32_t last = replay_->outcome.endStep;
    if (!replay_->taps.empty()) last = std::max(last, replay_->taps.back().step);
    if (!replay_->presses.empty()) last = std::max(last, replay_->presses.back().at.step);
    return last;
}

bool ReplayDriver::over(RunRecorder& recorder) const {
    if (!entered_) return false;
    if (!recorder.recording()) return true;
    return done() && recorder.now().step >= lastStep() + kSettleSteps &&
           recorder.replay().outcome.end != "open";
}

void ReplayDriver::pressDue(RunMoment now, bool betweenFrames) {
    while (nextPress_ < replay_->presses.size()) {
        const RunPress& press = replay_->presses[nextPress_];
        if (now < press.at) return;
        if (press.at == now && press.betweenFrames != betweenFrames) return;
        ++nextPress_;
        SceneObject* object = engine_.scene().findPath(press.path);
        Button* button = object ? object->getComponent<Button>() : nullptr;
        if ((!button || !button->press()) && missed_.empty())
            missed_ = "the button '" + press.path + "' could not be pressed at step " +
                      std::to_string(press.at.step);
    }
}

}  // namespace engine
