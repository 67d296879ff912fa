#pragma once

#include <functional>
#include <iosfwd>
#include <memory>

namespace engine {

class Button;
class Engine;

/// Physics steps at 50 a second while frames come at 60: the six frames of a 0.1-second cycle meet the steps
/// in six different ways, and a level plays a little differently in each of these phases.
inline constexpr int kPhysicsPhases = 6;

/// Enters `level` from the level map as a player would: opens it on the grid, pages the map to it and
/// presses its button (the help panel counts as seen); with `phase` from 0 to kPhysicsPhases - 1 the press
/// comes on that frame of the physics cycle (counted from a frame that runs no step). False when the level
/// cannot be entered.
bool enterLevelFromMap(Engine& engine, int level, int phase = -1);

/// Lets frames pass until the next one is frame `phase` of the physics cycle (see kPhysicsPhases).
void waitForPhysicsPhase(Engine& engine, int phase);

/// The button of `level` on the level map, once the map is paged to it with its arrows as a player would
/// (frames run meanwhile); nullptr when the map or the level is not there.
Button* levelButtonOnMap(Engine& engine, int level);

/// Plays levels `first` to `last` from the level map with the autoplay player, in one run that flows from
/// each finish into the next level, and prints one line per level (finished or died, diamonds taken of the
/// level's total, game seconds and frames) and a summary with wall time and frames per second. A level that
/// is died on or not finished within two minutes of game time is left; the run goes on from the map with
/// the next level. `engine` must have the game registered. Returns true when every level was finished.
bool checkCampaign(Engine& engine, int first, int last, std::ostream& out);

/// Makes a fresh engine with the game registered and its store in memory.
using EngineMaker = std::function<std::unique_ptr<Engine>()>;

/// Plays each of levels `first` to `last` on its own: a fresh engine from `makeEngine` whose store opens
/// the level, the level entered from the map and played to its finish (or death, or two minutes), as the
/// level generator checks a level. `jobs` worker processes share the levels (1: all here); the lines are
/// those of `checkCampaign`, in level order whatever the number of jobs, then the summary (which adds the
/// jobs). A level whose worker died is reported as not checked. Returns true when every level was finished.
/// With `timeline`, writes there at the end when each level ran, to see how the work spread over the jobs:
/// "checking T" (the levels handed out from T), one "level N worker W T0 T1 CPU" per level (W from 1, 0 when
/// played in this process; T0 to T1 on the monotonic clock, CPU its CPU time, all in ns) and "reported T"
/// (the summary printed).
bool checkLevels(const EngineMaker& makeEngine, int first, int last, int jobs, std::ostream& out,
                 std::ostream* timeline = nullptr);

}  // namespace engine
