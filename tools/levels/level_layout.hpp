#pragma once

#include <compare>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::levelgen {

/// A grid cell of one world unit; levels are built on whole cells, path one cell wide.
struct Cell {
    int x = 0;
    int y = 0;
    auto operator<=>(const Cell&) const = default;
};

enum class Heading { Up, Left, Right };

/// What the generator needs to know about one level: its number and how the character moves in it.
struct LevelPlan {
    int number = 1;
    /// Tag of the colour tile after the start piece ("" for none) and the camera mode it sets.
    std::string colourTag;
    /// A slow-down tile ("Pink") part way through the level.
    bool slowDown = false;
    /// Running speed and animation speed from the first turn on (world units per second).
    float speed = 2.9f;
    float animSpeed = 1;
    /// Speed before the first turn: what the character carries in (a fresh one runs at 2.9; after a finish
    /// it has slowed toward 2.6).
    float entrySpeed = 2.9f;
    /// Whether the speed from the first turn is known exactly (jumps need it).
    bool speedKnown = true;
    /// Camera mode after the colour tile: 0 none, 1 and 2 the view turns with the path, 3 tap zoom.
    int cameraMode = 0;
    /// Length of the jump animation at speed 1, seconds.
    float jumpSeconds = 1.7f;
    /// Speed of a snail run, which the player steers too; its animation runs at speed 1.
    float snailSpeed = 2.6f;
    /// Difficulty from 0 (first level) to 1 (last).
    float difficulty = 0;
    /// Smallest survivable tap window allowed, frames at 60 per second.
    float minWindowFrames = 8;
    /// The turn window aimed at, frames at 60 per second (never below `minWindowFrames`; 0: that).
    float windowFrames = 0;
    /// Scales the level's planned play time (a level cut shorter has fewer taps).
    float lengthScale = 1;
};

/// Look-ahead geometry of the character: where its line starts and ends, world units in front of its centre.
struct CastGeometry {
    float start = 0.3f;
    float end = 0.5f;
};

/// One tile that needs a tap. The look-ahead line is on the tile while the character's centre is from
/// `earliest` to `latest` along the run from the tile's centre, and a tap anywhere there survives: the tile's
/// collider covers `boxFrom` to `boxTo` along the run (those plus the line's ends), so it turns green exactly
/// when the survivable window opens.
struct RequiredTap {
    Cell cell;
    bool jump = false;
    /// The direction the character runs in when it comes to the tile.
    Heading incoming = Heading::Up;
    float earliest = 0;
    float latest = 0;
    float boxFrom = 0;
    float boxTo = 0;
    float speed = 0;
    float windowFrames() const { return (latest - earliest) / speed * 60.0f; }
};

/// The laid-out level in cells local to its start piece at (0, 0).
struct Layout {
    std::vector<Cell> path;  // every walked cell, in order (start to the last connector cell)
    std::vector<std::pair<Cell, int>> arrows;  // turn tiles and their angle (0 up, 90 left, 270 right)
    std::vector<Cell> jumps;
    std::set<Cell> gaps;            // hazards across the path, jumped over
    std::vector<Cell> groundTraps;  // cells where a tap costs the next arrow's bonus
    std::vector<Cell> diamonds;
    std::set<Cell> hazards;
    Cell colourTile{0, 2};
    Cell levelString{0, 3};
    Cell slowDownTile{0, 0};
    Cell finish;
    /// Half the width of every arrow and jump collider across the run: more than a turn's sideways
    /// offset, so the line still meets the next tile after an early or late turn.
    float sideReach = 0.5f;
    std::vector<RequiredTap> taps;
    float seconds = 0;  // expected play time
    /// Arrows whose missed turn would not run into a hazard within three cells (a way round the tap).
    std::vector<Cell> shortcuts;
};

/// The smallest fair tap window of level `number` (1 to 144), frames at 60 per second: 25 in the first five
/// levels (a newcomer who waits for green needs about 0.3 s to react, plus the screen's latency), 18 by the
/// tenth, shrinking evenly to 8 by the last.
float fairWindowFrames(int number);

/// Lays out a level for `plan`, deterministic for a given `rng` state.
Layout buildLayout(const LevelPlan& plan, const CastGeometry& cast, std::mt19937& rng);

/// The template "Prefabs/Level<N>" for a laid-out level (root at the level's world position).
nlohmann::json levelTemplate(const LevelPlan& plan, const Layout& layout);
/// The template "Prefabs/Level145": the end of the game, an object tagged "Stop".
nlohmann::json endTemplate();

}  // namespace engine::levelgen
