/*
 * Plays a recorded run again in a fresh engine and judges whether the game sees the same outcome.
 * verifyReplay parses the text and hands it to playReplay, which refuses other content and events
 * beyond replayStepBound before it plays. startReplay then writes the recorded progress, loads the
 * map and enters the level; from there each display frame runs the engine and then the replay
 * driver, until the driver says the run is over or a limit stops it. The engine's recorder
 * supplies what was seen, and verdictJson prints the result.
 */
#include "autoplay/replay_player.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/replay_driver.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/rules/assist.hpp"
#include "game/rules/progress.hpp"

namespace engine {

namespace {

/// The slowest runner (the snail) in world units per second, a little under it for room.
constexpr float kSlowestSpeed = 2.0f;
/// Game time a level may take beyond its path (the entry, the finish's slide, colour changes).
constexpr float kLevelSlackSeconds = 20.0f;
/// Game time an attempt may spend on a card before its next press.
constexpr float kCardSeconds = 60.0f;
constexpr int kStepsPerSecond = 50;

/// The length of a level's path: the floors of its `Path` group, end to end.
float pathLength(const Template& level) {
    // Each component with a two-number `size` adds its larger side, whatever its sign: [3, 40] and
    // [-25, 3] give 40 + 25 = 65. Parts without the expected arrays add nothing.
    const nlohmann::json& root = level.root();
    const auto children = root.find("children");
    if (children == root.end() || !children->is_array()) return 0;
    float length = 0;
    for (const nlohmann::json& group : *children) {
        // The object test has to come first, because value() throws on anything that is not an
        // object, whereas find() just returns end().
        if (!group.is_object() || group.value("name", "") != "Path") continue;
        const auto floors = group.find("children");
        if (floors == group.end() || !floors->is_array()) continue;
        for (const nlohmann::json& floor : *floors) {
            const auto components = floor.find("components");
            if (components == floor.end() || !components->is_array()) continue;
            for (const nlohmann::json& c : *components) {
                const auto size = c.find("size");
                if (size == c.end() || !size->is_array() || size->size() != 2 || !(*size)[0].is_number() ||
                    !(*size)[1].is_number())
                    continue;
                length += std::max(std::fabs((*size)[0].get<float>()), std::fabs((*size)[1].get<float>()));
            }
        }
    }
    return length;
}

// The choice of characters is written both ways, 1 or 0, but unlocks and the sign-in are only ever
// set. Marks already in the store would stay, so it has to start without them.
void applyStart(SettingsStore& settings, const Replay& replay) {
    const RunStart& s = replay.start;
    settings.setInt(progress::kValueMaxLevel, s.maxLevel);
    settings.setInt(progress::kCheck, s.check);
    settings.setInt(progress::kRandomNumber, s.randomCharacter);
    for (int i = 0; i < progress::kCharacterCount; ++i)
        settings.setInt(progress::choosed(i),
                        std::find(s.chosen.begin(), s.chosen.end(), i) != s.chosen.end() ? 1 : 0);
    settings.setInt(progress::kSnail, s.snails);
    settings.setInt(progress::kDiamondTotal, s.diamonds);
    settings.setInt(progress::kHelpPanel, s.helpSeen ? 1 : 0);
    for (const int slot : s.unlocked) settings.setInt(progress::unlocked(slot), 1);
    if (s.signedIn) settings.setInt(progress::kFBCharacter, 1);
    setAssist(settings, replay.assist);
}

ReplayVerdict refused(ReplayRefusal kind, std::string why) {
    ReplayVerdict v;
    v.status = ReplayVerdict::Status::Refused;
    v.refusal = kind;
    v.difference = std::move(why);
    return v;
}

uint32_t lastEventStep(const Replay& replay) {
    uint32_t last = replay.outcome.endStep;
    // back() is the latest event only while each list is in step order, which this relies on.
    if (!replay.taps.empty()) last = std::max(last, replay.taps.back().step);
    if (!replay.presses.empty()) last = std::max(last, replay.presses.back().at.step);
    if (!replay.rewards.empty()) last = std::max(last, replay.rewards.back().at.step);
    return last;
}

/// The frames the replay's events say game time stood still, each hold counted once (at most an hour in
/// all).
uint64_t heldFrames(const Replay& replay) {
    // A tap at step 100 after 30 held frames and a press at the same step after 45 count as 45,
    // not 75, because both fell in one hold.
    std::map<uint32_t, uint32_t> longest;
    for (const RunMoment& t : replay.taps) longest[t.step] = std::max(longest[t.step], t.frame);
    for (const RunPress& p : replay.presses) longest[p.at.step] = std::max(longest[p.at.step], p.at.frame);
    for (const RunReward& w : replay.rewards) longest[w.at.step] = std::max(longest[w.at.step], w.at.frame);
    uint64_t held = 0;
    for (const auto& [step, frames] : longest) held += frames;
    return std::min<uint64_t>(held, kMaxFramesPerStep);
}

nlohmann::json outcomeJson(const RunOutcome& o) {
    nlohmann::json levels = nlohmann::json::array();
    for (const LevelResult& l : o.levels)
        levels.push_back(nlohmann::json::array({l.level, l.diamonds, l.of}));
    return {{"end", o.end},     {"endLevel", o.endLevel}, {"endStep", o.endStep},
            {"score", o.score}, {"diamonds", o.diamonds}, {"levels", std::move(levels)}};
}

}  // namespace

uint32_t replayStepBound(Engine& engine, const Replay& replay) {
    // The levels the run can reach: from its first to the last it claims, and one more.
    int last = replay.level;
    for (const LevelResult& l : replay.outcome.levels) last = std::max(last, l.level);
    // A run from level 5 that claims an end at level 7 is measured through level 8, but not past
    // the last level there is.
    last = std::min(std::max(last, replay.outcome.endLevel) + 1, progress::kLevelCount);
    double seconds = 0;
    for (int level = replay.level; level <= last; ++level) {
        const auto source = engine.resources().shareTemplate("Prefabs/Level" + std::to_string(level));
        // A path of 100 units adds 100 / 2 + 20 = 70 seconds; a level without a template adds the
        // slack alone.
        seconds += (source ? pathLength(*source) : 0) / kSlowestSpeed + kLevelSlackSeconds;
    }
    const double attempts = 1.0 + static_cast<double>(replay.presses.size());
    // If the levels come to 70 seconds, a run without presses gets (70 + 60) * 50 = 6500 steps and
    // one with two presses 19500. The product stays a double until it is capped, so many presses
    // cannot overflow the integer.
    const double steps = attempts * (seconds + kCardSeconds) * kStepsPerSecond;
    return static_cast<uint32_t>(std::min<double>(steps, kMaxReplaySteps));
}

std::optional<std::string> startReplay(Engine& engine, const Replay& replay, float frame, uint64_t& frames) {
    RunRecorder& recorder = runRecorder(engine);
    // The progress goes in before the map is loaded, so whatever the scene reads while it is built
    // is the recorded start.
    applyStart(engine.settings(), replay);
    engine.loadSceneNow("LevelGame");
    // The map's first game frame starts it (a fast display's first frame may complete none).
    for (const uint64_t built = engine.time().frameCount(); engine.time().frameCount() == built;)
        engine.frame(frame);
    Button* entry = levelButtonOnMap(engine, replay.level);
    ReplayDriver& driver = replayDriver(engine);
    // The seed and the playback mark are set before the button is pressed, since the press is what
    // enters the level.
    recorder.setNextSeed(replay.seed);
    recorder.setPlayingBack(true);
    if (!entry) return "level " + std::to_string(replay.level) + " cannot be entered from the map";
    if (replay.entryBetweenFrames) {
        // Here the driver gets no button: the press happens directly, with no frame run, and the
        // entry is marked only if the button accepts it.
        driver.start(replay, nullptr);
        if (entry->press()) driver.markEntered();
    } else {
        driver.start(replay, entry);
        // The button is pressed in the next game frame.
        for (const uint64_t before = engine.time().frameCount(); engine.time().frameCount() == before;) {
            engine.frame(frame);
            ++frames;
        }
    }
    if (!driver.entered()) return "the button of level " + std::to_string(replay.level) + " is locked";
    return std::nullopt;
}

ReplayVerdict playReplay(const Replay& replay, const EngineMaker& makeEngine, int displayHz) {
    // A rate of zero or less would give an infinite or negative frame time, so the lowest rate is
    // 1.
    displayHz = std::max(displayHz, 1);
    const float frame = 1.0f / static_cast<float>(displayHz);
    const std::unique_ptr<Engine> engine = makeEngine();
    RunRecorder& recorder = runRecorder(*engine);
    if (replay.content != recorder.content())
        return refused(ReplayRefusal::Content, "recorded on other content (" + replay.content +
                                                   "; this game's is " + recorder.content() + ")");
    const uint32_t bound = replayStepBound(*engine, replay);
    if (lastEventStep(replay) > bound)
        return refused(ReplayRefusal::Unreadable,
                       "a tap, press or end at step " + std::to_string(lastEventStep(replay)) +
                           " lies beyond what the levels allow (" + std::to_string(bound) + " steps)");

    ReplayVerdict verdict;
    verdict.recorded = replay.outcome;
    if (auto why = startReplay(*engine, replay, frame, verdict.frames)) {
        verdict.status = ReplayVerdict::Status::Differs;
        verdict.difference = std::move(*why);
        return verdict;
    }
    ReplayDriver& driver = replayDriver(*engine);
    // After its last event the run gets 500 more steps, ten seconds of game time, to reach its
    // end, but no more than the levels allow.
    const uint32_t stopAt = std::min(bound, lastEventStep(replay) + 10 * kStepsPerSecond);
    // Game time may stand still (the help panel holds it): the frames are bounded too, by the steps and the
    // frames the replay's events say were held, at the display's rate.
    const uint64_t frameLimit =
        (2ull * stopAt + heldFrames(replay) + 600) * static_cast<uint64_t>(displayHz + 59) / 60;
    // With stopAt 1000, no holds and 60 Hz the limit is 2600 * 119 / 60 = 5156 frames. Hitting a
    // limit has no status of its own: what the recorder holds by then is compared like any other
    // ending.
    while (!engine->quitRequested()) {
        engine->frame(frame);
        ++verdict.frames;
        driver.afterFrame();
        if (driver.over(recorder)) break;
        // Game time can stand still (a panel that holds it): frames are bounded too.
        if (recorder.now().step > stopAt || verdict.frames > frameLimit) break;
    }
    verdict.steps = recorder.now().step;
    verdict.seen = recorder.replay().outcome;
    verdict.seenPath = recorder.replay().ghost;
    // A missed event is reported ahead of an outcome difference, which may be no more than its
    // consequence.
    if (!driver.missed().empty()) {
        verdict.status = ReplayVerdict::Status::Differs;
        verdict.difference = driver.missed();
    } else if (const auto difference = replay.outcome.firstDifference(verdict.seen)) {
        verdict.status = ReplayVerdict::Status::Differs;
        verdict.difference = *difference;
    } else {
        verdict.status = ReplayVerdict::Status::Match;
    }
    return verdict;
}

ReplayVerdict verifyReplay(std::string_view text, const EngineMaker& makeEngine, int displayHz) {
    ReplayRead read = readReplay(text);
    // A text that cannot be read is refused before any engine is made.
    if (!read.replay) return refused(read.refusal, read.error);
    return playReplay(*read.replay, makeEngine, displayHz);
}

std::string verdictJson(const ReplayVerdict& verdict, std::string_view name) {
    // Both lists are indexed by enum value, so each has to keep the order of its enum.
    static constexpr const char* kResults[] = {"match", "differs", "refused"};
    static constexpr const char* kRefusals[] = {"unreadable", "version", "content"};
    nlohmann::json j = {{"file", std::string(name)}, {"result", kResults[static_cast<int>(verdict.status)]}};
    if (verdict.status == ReplayVerdict::Status::Refused) {
        j["refused"] = kRefusals[static_cast<int>(verdict.refusal)];
        j["reason"] = verdict.difference;
        // By default dump throws on text that is not valid UTF-8, which a file name may hold; this
        // handler replaces such bytes instead.
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (verdict.status == ReplayVerdict::Status::Differs) j["difference"] = verdict.difference;
    j["outcome"] = outcomeJson(verdict.seen);
    j["recorded"] = outcomeJson(verdict.recorded);
    j["frames"] = verdict.frames;
    j["steps"] = verdict.steps;
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine
