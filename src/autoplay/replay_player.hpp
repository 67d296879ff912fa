#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "autoplay/campaign_check.hpp"
#include "game/rules/replay.hpp"

namespace engine {

/// What playing a replay again showed.
struct ReplayVerdict {
    enum class Status : int {
        /// The game saw what the replay says it saw.
        Match = 0,
        /// It saw something else; `difference` names the first field that differs.
        Differs = 1,
        /// The replay was not played: unreadable, of another format version or of other content (`refusal`,
        /// and the reason in `difference`).
        Refused = 2,
    };
    Status status = Status::Refused;
    ReplayRefusal refusal = ReplayRefusal::Unreadable;
    std::string difference;
    /// The outcome the replay recorded, and the one seen now (empty when refused).
    RunOutcome recorded;
    RunOutcome seen;
    /// The runner's path as the replay ran (the ghost the run would leave now).
    GhostPath seenPath;
    /// Display frames and physics steps played.
    uint64_t frames = 0;
    uint32_t steps = 0;
};

/// The most physics steps the run of `replay` may take on the content of `engine`: each attempt (the
/// first and each press) may cross every level it reaches at a snail's pace with room to spare, and sit a
/// minute on a card. A replay whose taps, presses or end lie beyond it is refused.
uint32_t replayStepBound(Engine& engine, const Replay& replay);

/// Sets `engine` (fresh, the game registered, its store in memory) up as `replay` was recorded and enters
/// its level from the map, the replay's driver feeding its taps and presses from then on; the display's
/// frames come `frame` seconds apart, and `frames` counts those it took. Nothing when the run is under
/// way, else why not (the level cannot be entered, or its button is locked).
std::optional<std::string> startReplay(Engine& engine, const Replay& replay, float frame, uint64_t& frames);

/// Plays `replay` again headless in a fresh engine from `makeEngine` (its store in memory: nothing is saved
/// anywhere) exactly as it was recorded: the same progress at the start, the level entered from the map, the
/// same seed, every tap and press at its physics step. Compares what the game sees with the recorded
/// outcome. The replay's content hash must be that of the engine's content. The frames come as from a
/// display of `displayHz` (the game's own frames are the same at every rate, so is the outcome).
ReplayVerdict playReplay(const Replay& replay, const EngineMaker& makeEngine, int displayHz = 60);
/// Reads a replay file's text (refused when unreadable, too large, of another version or other content) and
/// plays it as above.
ReplayVerdict verifyReplay(std::string_view text, const EngineMaker& makeEngine, int displayHz = 60);
/// The verdict as one line of JSON (no newline): {"file": name, "result": "match"|"differs"|"refused",
/// "difference" or "reason", "outcome": {...}, "frames", "steps"}.
std::string verdictJson(const ReplayVerdict& verdict, std::string_view name);

}  // namespace engine
