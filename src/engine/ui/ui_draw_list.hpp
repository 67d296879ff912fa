#pragma once

#include <vector>

#include "engine/ui/rect_transform.hpp"
#include "engine/vec.hpp"

namespace engine {

class Engine;
class Text;
struct Sprite;

/// One widget as a back end draws it, back to front: a picture (or, without a sprite, a plain rectangle)
/// in its final colour, button tints applied, and/or a label. Rectangles are canvas pixels of the
/// reference resolution; the pointers live until the next frame's destroys.
struct UiDraw {
    Rect rect;
    /// What of it may show (a scroll view's viewport), canvas pixels.
    Rect clip;
    /// Whether there is a picture or rectangle to draw at all.
    bool image = false;
    const Sprite* sprite = nullptr;
    Color color;
    const Text* text = nullptr;  // nullptr when none
    /// The world scale of the rect: text is drawn at this scale.
    Vec2 scale{1, 1};
};

/// The shown widgets of every canvas, in drawing order; call after the frame's layout (when drawing).
std::vector<UiDraw> uiDrawList(Engine& engine);

}  // namespace engine
