/*
 * Checks a number against the range for what it stands for, giving the reason for a refusal as
 * text, or nothing when it fits.
 */
#include "engine/content_limits.hpp"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {

std::string shown(double value) {
    // Nine significant digits with sign, point and a three-digit exponent take 16 characters, so
    // the text is not cut.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::optional<std::string> within(double value, double low, double high, const char* range) {
    if (value >= low && value <= high) return std::nullopt;
    return shown(value) + " is outside " + range;
}

}  // namespace

std::optional<std::string> refuseQuantity(double value, Quantity quantity) {
    // Comes first, so infinity and NaN get this reason rather than a range.
    if (!std::isfinite(value)) return shown(value) + " is not a finite number";
    switch (quantity) {
        case Quantity::Number:
        case Quantity::Position:
            return within(value, -limits::kMaxCoordinate, limits::kMaxCoordinate, "±1e6");
        case Quantity::Size:
            // within accepts its low end, so 0 must be refused here; 10000 itself still passes.
            if (value <= 0) return shown(value) + " is not above 0";
            return within(value, 0, limits::kMaxSize, "(0, 1e4]");
        case Quantity::Scale:
            return within(value, -limits::kMaxSize, limits::kMaxSize, "±1e4");
        case Quantity::Speed:
            return within(value, -limits::kMaxSpeed, limits::kMaxSpeed, "±100");
    }
    return std::nullopt;
}

bool isPlaceable(float x, float y) {
    return !refuseQuantity(x, Quantity::Position) && !refuseQuantity(y, Quantity::Position);
}

}  // namespace engine
