#pragma once

#include "engine/vec.hpp"

namespace engine::sdl {

/// The game's portrait frame inside a window: the largest 9:16 rectangle, centred, with bars around it.
/// Pixels are drawable (high-DPI) pixels.
struct Viewport {
    static constexpr float kCanvasWidth = 1080.0f;
    static constexpr float kCanvasHeight = 1920.0f;

    int x = 0, y = 0, width = 0, height = 0;

    /// The letterboxed frame for a drawable of `drawableW` x `drawableH` pixels.
    static Viewport fit(int drawableW, int drawableH);
    /// A drawable-pixel position to canvas pixels (1080 x 1920, top left origin).
    Vec2 toCanvas(float px, float py) const;
    bool contains(float px, float py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

}  // namespace engine::sdl
