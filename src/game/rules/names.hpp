#pragma once

// The names and numbers that level content, the game, the level generator and autoplay must agree on.
// Level texts and templates carry these strings, so they never change.

#include <string_view>

#include "game/rules/progress.hpp"

namespace engine::names {

// Tags.
/// The start piece of a level; touching it counts the level as reached.
inline constexpr std::string_view kStartTag = "LevelUp";
/// The root of a loaded level.
inline constexpr std::string_view kLevelTag = "Level";
/// The end of the game, beyond the last level.
inline constexpr std::string_view kStopTag = "Stop";
/// A jump tile (also its layer and object name).
inline constexpr std::string_view kJumpTag = "Jump";
/// Arrow tiles, by the direction they turn to.
inline constexpr std::string_view kUpTag = "Up";
inline constexpr std::string_view kLeftTag = "Left";
inline constexpr std::string_view kRightTag = "Right";
/// The running character.
inline constexpr std::string_view kPlayerTag = "Player";
/// A piece whose touch announces a newly unlocked character.
inline constexpr std::string_view kUnlockTag = "UnLock";

// Object names.
/// "VeDich" is Vietnamese for "to the finish": the finish object of a level.
inline constexpr std::string_view kFinishName = "VeDich";
/// A hazard: touching it ends the run.
inline constexpr std::string_view kHazardName = "Dead";
inline constexpr std::string_view kDiamondName = "Diamond";
/// The in-level canvas's button back to the level map (a recorded run's way out).
inline constexpr std::string_view kLevelBackButton = "Back";

// Layers.
/// Arrow tiles, which the look-ahead line finds.
inline constexpr std::string_view kArrowLayer = "Number";
inline constexpr std::string_view kJumpLayer = "Jump";
/// Long straights, where the character keeps its line.
inline constexpr std::string_view kGroundLayer = "Ground";

// Colour schemes of ChangeColorCamera::SwitchColor beyond the tiles' own (see kColorTiles).
/// The blue tile's first colouring, before its own scheme follows.
inline constexpr int kSchemeBlue = 6;
/// The slow-down at the finish (also the pink tile's scheme).
inline constexpr int kSchemeSlowDown = 7;
inline constexpr int kSchemeSnail = 8;
inline constexpr int kSchemeLevelMap = 9;

// Camera modes of RotationCamera::state.
inline constexpr int kCameraStill = 0;
inline constexpr int kCameraClockwise = 1;
inline constexpr int kCameraCounterClockwise = 2;
inline constexpr int kCameraZoom = 3;

/// A colour tile (its tag): the scheme it applies, the camera mode it sets, and the mode under the snail
/// colouring.
struct ColorTile {
    std::string_view tag;
    int scheme;
    int mode;
    int snailMode;
};
inline constexpr ColorTile kColorTiles[] = {
    {"Green", 0, kCameraZoom, kCameraZoom},
    {"Orange", 1, kCameraCounterClockwise, kCameraCounterClockwise},
    {"Pink", 7, kCameraClockwise, kCameraClockwise},
    {"Violet", 4, kCameraClockwise, kCameraClockwise},
    {"BlueBlur", 5, kCameraCounterClockwise, kCameraClockwise},
    {"CamSam", 2, kCameraClockwise, kCameraClockwise},
    {"Blue", 6, kCameraCounterClockwise, kCameraCounterClockwise},
    {"PinkBlur", 3, kCameraClockwise, kCameraCounterClockwise},
};
/// The tile tagged `tag`, or nullptr.
constexpr const ColorTile* colorTile(std::string_view tag) {
    for (const ColorTile& tile : kColorTiles)
        if (tile.tag == tag) return &tile;
    return nullptr;
}

/// Levels in the campaign.
inline constexpr int kLevelCount = progress::kLevelCount;

}  // namespace engine::names
