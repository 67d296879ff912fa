#pragma once

#include <optional>
#include <string>

namespace engine {

/// The numbers content (level texts, templates) may hold, by what they stand for. Anything outside is
/// refused where it is read, so physics and rendering only ever see values they can take.
enum class Quantity {
    Number,    // any other number: finite, within ±kMaxCoordinate
    Position,  // world units: within ±kMaxCoordinate
    Size,      // world units: above 0, at most kMaxSize
    Scale,     // a factor that may flip (negative) or vanish (0): within ±kMaxSize
    Speed,     // world units (or playback rates) per second: within ±kMaxSpeed
};

namespace limits {
inline constexpr double kMaxCoordinate = 1e6;
inline constexpr double kMaxSize = 1e4;
/// Box2D moves a body at most 2 units per 0.02 s step: faster makes no sense for the game.
inline constexpr double kMaxSpeed = 100;
}  // namespace limits

/// Why `value` cannot stand for `quantity` ("1e+300 is beyond ±1e+06"), or nothing when it can.
std::optional<std::string> refuseQuantity(double value, Quantity quantity);

/// True when `x` and `y` are finite and within ±kMaxCoordinate (a place physics can put a body).
bool isPlaceable(float x, float y);

}  // namespace engine
