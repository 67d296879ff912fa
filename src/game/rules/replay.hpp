#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Resources;

/// When something happened in a recorded run: after `step` physics steps (counted from the run's start), in
/// the `frame`-th frame that saw that many steps (0: the first; a frame can run no step, so several frames
/// may see the same count). Frames are the fixed game frames of 1/60 s every front end runs, so the display
/// rate never shows in a replay.
struct RunMoment {
    uint32_t step = 0;
    uint32_t frame = 0;
    friend auto operator<=>(const RunMoment&, const RunMoment&) = default;
};

/// A button pressed during the run, by its object's path; `betweenFrames` for a press made outside a frame
/// (a script's or a test's), which the replay makes at the same place.
struct RunPress {
    RunMoment at;
    std::string path;
    bool betweenFrames = false;
    friend bool operator==(const RunPress&, const RunPress&) = default;
};

/// The progress at the run's start that changes how it plays: which character runs (the choice), whether
/// the help panel still comes up, what a snail costs the store.
struct RunStart {
    int maxLevel = 1;
    int check = 1;
    int randomCharacter = 0;
    std::vector<int> chosen;
    int snails = 0;
    int diamonds = 0;
    bool helpSeen = true;
    /// The character slots already unlocked, and whether the sign-in reward was had: what the roster
    /// announces (and draws a voice for) depends on them.
    std::vector<int> unlocked;
    bool signedIn = false;
    friend bool operator==(const RunStart&, const RunStart&) = default;
};

/// One level the run finished: its number and the diamonds taken of those it holds.
struct LevelResult {
    int level = 0;
    int diamonds = 0;
    int of = 0;
    friend bool operator==(const LevelResult&, const LevelResult&) = default;
};

/// What the game saw of the run.
struct RunOutcome {
    /// "fall" (a hazard), "end" (past the last level), "left" (back to the map), "open" (still running when
    /// the recording stopped).
    std::string end = "open";
    /// The level being played when it ended, and the physics step of the end.
    int endLevel = 0;
    uint32_t endStep = 0;
    int score = 0;
    /// Diamonds taken in the level where it ended (a fall's level).
    int diamonds = 0;
    std::vector<LevelResult> levels;
    friend bool operator==(const RunOutcome&, const RunOutcome&) = default;

    /// Diamonds of every finished level and of the last one, summed.
    int totalDiamonds() const;
    /// The first field where `seen` differs from this outcome ("score: recorded 120, replayed 80"), or
    /// nothing when they match.
    std::optional<std::string> firstDifference(const RunOutcome& seen) const;
};

/// The ghost's path: the runner's position every `every` physics steps from the run's start.
struct GhostPath {
    uint32_t every = 10;
    std::vector<std::pair<float, float>> points;
    friend bool operator==(const GhostPath&, const GhostPath&) = default;
};

/// A recorded run: enough to play it again exactly (the content it ran on, where and how it started, the
/// seed of its random draws, every tap and press) and what the game saw.
struct Replay {
    static constexpr int kFormatVersion = 1;

    int version = kFormatVersion;
    /// contentHash() of the content the run was played on.
    std::string content;
    int level = 1;
    /// The character placed at the start (0-19; -1 when none was).
    int character = 0;
    uint64_t seed = 0;
    bool assist = false;
    RunStart start;
    /// Whether the level was entered outside a frame (see RunPress).
    bool entryBetweenFrames = false;
    std::vector<RunMoment> taps;
    std::vector<RunPress> presses;
    RunOutcome outcome;
    GhostPath ghost;
    friend bool operator==(const Replay&, const Replay&) = default;
};

/// Why a replay file is refused: unreadable (not JSON, wrong types, out of range, too large), of another
/// format version, or of other content.
enum class ReplayRefusal { Unreadable, Version, Content };

struct ReplayRead {
    std::optional<Replay> replay;
    ReplayRefusal refusal = ReplayRefusal::Unreadable;
    std::string error;
};

/// Largest replay file read; a run of the whole campaign stays well under it.
inline constexpr size_t kMaxReplayBytes = 64 * 1024;
/// No run is longer than this many physics steps (an hour of game time); the player bounds each level
/// tighter by its length.
inline constexpr uint32_t kMaxReplaySteps = 180000;
/// Frames that may see the same step count (a help panel holds time; a minute at 60 frames a second).
inline constexpr uint32_t kMaxFramesPerStep = 3600;
inline constexpr size_t kMaxReplayEvents = 20000;
inline constexpr size_t kMaxPressPath = 300;

/// The replay as one line of JSON.
std::string writeReplay(const Replay& replay);
/// Reads a replay, checking every field's type and range; `expectedContent`, when given, must match.
ReplayRead readReplay(std::string_view text, std::optional<std::string_view> expectedContent = std::nullopt);

/// A hash of the content that decides how a run plays: every level text, template and animation under the
/// resources (the overlay's files in place of the shipped ones they cover). 16 hex digits (FNV-1a, 64 bits):
/// it tells content apart, it is not a seal against forgery.
std::string contentHash(const Resources& resources);

}  // namespace engine
