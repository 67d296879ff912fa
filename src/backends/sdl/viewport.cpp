/*
 * Fits the canvas into a drawable and maps drawable pixels back through the same rectangle.
 */
#include "backends/sdl/viewport.hpp"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

Viewport Viewport::fit(int drawableW, int drawableH) {
    Viewport v;
    if (drawableW <= 0 || drawableH <= 0) return v;
    const float aspect = kCanvasWidth / kCanvasHeight;
    // Wider than the canvas, so height limits: 1920 x 1080 gives a 608 x 1080 frame with x = 656.
    if (static_cast<float>(drawableW) / static_cast<float>(drawableH) > aspect) {
        v.height = drawableH;
        v.width = std::max(1, static_cast<int>(std::lround(drawableH * aspect)));
    } else {
        v.width = drawableW;
        v.height = std::max(1, static_cast<int>(std::lround(drawableW / aspect)));
    }
    v.x = (drawableW - v.width) / 2;
    v.y = (drawableH - v.height) / 2;
    return v;
}

Vec2 Viewport::toCanvas(float px, float py) const {
    // fit() leaves the frame empty for an empty drawable; this avoids dividing by zero.
    if (width <= 0 || height <= 0) return {};
    return {(px - x) / width * kCanvasWidth, (py - y) / height * kCanvasHeight};
}

}  // namespace engine::sdl
