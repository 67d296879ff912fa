#pragma once

#include <array>
#include <string>
#include <vector>

#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "engine/math.hpp"

namespace engine {

/// The green span of one tile in every physics phase, as the character meets it when every tile before it
/// was tapped on its last green frame: from the first green frame to the last frame the look-ahead line was
/// on it, both counted (0 in a phase whose run did not reach the tile).
struct TileWindow {
    Vec3 position;
    bool jump = false;
    std::array<int, kPhysicsPhases> frames{};

    int shortest() const;
    int longest() const;
};

/// How the green cue of one level held up, in every physics phase: every arrow and jump tile tapped at the
/// edges of its green span, and the level played once per tile with that tile's tap left out. Frames are
/// counted from the level's entry on the map (for a snail run, from the map's).
struct GreenTruth {
    bool truthful = false;
    /// Tiles tapped in each run (every tile that needs a tap, when the runs finished).
    int tiles = 0;
    /// Shortest and longest green span of the character in frames, over every phase.
    int shortestWindow = 0;
    int longestWindow = 0;
    /// The most any tile's green span differs between two phases, frames.
    int phaseSpread = 0;
    /// Runs with one tap left out, and those of them that did not end on a hazard before the finish.
    int leftOut = 0;
    int shortcuts = 0;
    /// The longest a run with a tap left out lasted after the line met that tile, game seconds.
    float longestMiss = 0;
    /// The character's tiles in the order it meets them.
    std::vector<TileWindow> windows;
    /// One line per fault, empty when truthful.
    std::vector<std::string> faults;

    /// "green truth: 14 tiles, windows 19-23 frames (phases within 1), 14 misses all fatal" or the first
    /// fault.
    std::string summary() const;
};

/// A run with a tap left out must end on a hazard within this many game seconds of the line meeting the
/// missed tile.
inline constexpr float kMissSeconds = 3;

/// Plays `level` from the map, each run in a fresh engine from `makeEngine` (the game registered, the store
/// in memory), in each physics phase: tapping every arrow and jump tile on the first frame it shows green,
/// then on the last frame the look-ahead line is on it, and both again in a snail run bought on the
/// game-over card after the character ran into the first wall. Then once per tile with that tile's tap left
/// out (the others tapped at their middle). The cue tells the truth when each tile turned green on the very
/// frame the line first met it, every edge run finishes the level, every green span of the character lasts
/// at least `minWindowFrames` and varies by at most a frame between phases, and every run with a tap left
/// out ends on a hazard, before the finish, within kMissSeconds. `jobs` worker processes share the runs.
GreenTruth checkGreenTruth(const EngineMaker& makeEngine, int level, float minWindowFrames, int jobs = 1);

/// The character's green spans of `level` in every phase (the last-green-frame runs only): the figures a
/// model of a player needs. `jobs` as above.
std::vector<TileWindow> measureWindows(const EngineMaker& makeEngine, int level, int jobs = 1);

/// Plays `level` from the map once in `phase`, the autoplay player tapping each tile when `planner` says (a
/// model of a person; `timing` Planned or Anticipated); true when the level was finished.
bool playPlanned(Engine& engine, int level, int phase, TapTiming timing, TapPlanner planner);

}  // namespace engine
