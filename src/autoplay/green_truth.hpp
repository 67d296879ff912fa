#pragma once

#include <string>
#include <vector>

#include "autoplay/campaign_check.hpp"

namespace engine {

/// How the green cue of one level held up when every arrow and jump tile was tapped at the edges of its
/// green span. Frames are counted from the level's entry on the map (for a snail run, from the map's).
struct GreenTruth {
    bool truthful = false;
    /// Tiles tapped in each run (every tile that needs a tap, when the runs finished).
    int tiles = 0;
    /// Shortest and longest green span in frames: the first green frame to the last frame the look-ahead
    /// line was on the tile, both counted.
    int shortestWindow = 0;
    int longestWindow = 0;
    /// One line per fault, empty when truthful.
    std::vector<std::string> faults;

    /// "green truth: 14 tiles, windows 19-23 frames" or the first fault.
    std::string summary() const;
};

/// Plays `level` from the map four times, each in a fresh engine from `makeEngine` (the game registered,
/// the store in memory): tapping every arrow and jump tile on the first frame it shows green, then on the
/// last frame the look-ahead line is on it; and both again in a snail run, bought on the game-over card
/// after the character ran into the first wall. The cue tells the truth when each tile turned green on the
/// very frame the line first met it, all four runs finish the level, and every green span of the character
/// lasts at least `minWindowFrames`. Takes as long as playing the level four times.
GreenTruth checkGreenTruth(const EngineMaker& makeEngine, int level, float minWindowFrames);

}  // namespace engine
