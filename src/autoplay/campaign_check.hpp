#pragma once

#include <iosfwd>

namespace ad {

class Engine;

/// Plays levels `first` to `last` from the level map with the autoplay player, in one run that flows from
/// each finish into the next level, and prints one line per level (finished or died, diamonds taken of the
/// level's total, game seconds and frames) and a summary with wall time and frames per second. A level that
/// is died on or not finished within two minutes of game time is left; the run goes on from the map with
/// the next level. `engine` must have the game registered. Returns true when every level was finished.
bool checkCampaign(Engine& engine, int first, int last, std::ostream& out);

}  // namespace ad
