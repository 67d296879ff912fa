#pragma once

#include "engine/component.hpp"
#include "engine/vec.hpp"

namespace engine {

class SceneObject;

/// An axis-aligned rectangle in canvas pixels: (x, y) is the top-left corner, y grows downward.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;

    /// Half-open: the left and top edges are inside, the right and bottom edges are not.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    /// The overlap of two rectangles (zero size when they do not meet).
    Rect intersect(const Rect& o) const;
    bool operator==(const Rect&) const = default;
};

/// Where an object's layout lives: its rectangle in its own unscaled layout space (`local`), and the map
/// from that space to canvas pixels (`canvas = offset + scale * local`, per axis). Value type.
struct UiFrame {
    Rect local;
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};

    Vec2 toCanvas(Vec2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
    /// `local` in canvas pixels.
    Rect rect() const;
    /// The frame of a whole canvas: the reference resolution, unscaled.
    static UiFrame canvas();
};

/// The rectangle of a widget, laid out inside its parent's rectangle, in canvas pixels.
///
/// Axis convention: canvas pixels, origin at the top left, x to the right, y DOWN. Anchors and pivot are
/// fractions 0..1 of the parent rect measured the same way: (0, 0) is the parent's top-left corner, (1, 1)
/// its bottom-right. `anchoredPosition` is the offset of this rect's pivot from the anchor reference point
/// (the point of the anchor box at the pivot's fractions), so a positive y moves the widget down.
/// `sizeDelta` is how much bigger than the anchor box the rect is: with point anchors (min == max) it is
/// the size itself; with stretched anchors (min 0, max 1) a size delta of 0 fills the parent.
///
/// The object's Transform scale (x, y) scales the rect and its children about the pivot; its position and
/// rotation play no part in layout. An object with a Canvas is always the whole reference resolution, and
/// objects without a RectTransform take their parent's rect.
class RectTransform final : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    /// Canvas pixels (before any ancestor's scale).
    Vec2 anchoredPosition{0, 0};
    /// Canvas pixels (before any ancestor's scale).
    Vec2 sizeDelta{100, 100};

    /// Sets both anchors to one point of the parent (the rect keeps its size when the parent resizes).
    void setAnchor(Vec2 point) { anchorMin = anchorMax = point; }
    /// Stretches the rect over the whole parent rect.
    void stretch();
    /// Places the rect by its top-left corner and size, in canvas pixels inside the parent's rect.
    void placeTopLeft(const Rect& at);
    /// Moves the pivot to `to` and keeps the rect where it is (point anchors): the object's scale then acts
    /// about that point, so a card grows from and shrinks to its centre with (0.5, 0.5).
    void movePivotKeepingRect(Vec2 to);

    /// The rectangle in canvas pixels, through the parent RectTransforms up to the canvas (or the reference
    /// resolution when there is no canvas above). Computed on each call; O(depth).
    Rect worldRect() const;

    /// This widget's frame when its parent's frame is `parent`.
    UiFrame layoutIn(const UiFrame& parent) const;
    /// The same with the object's scale at `scale` and its anchored position at `anchored` (as it is drawn
    /// between game frames).
    UiFrame layoutIn(const UiFrame& parent, Vec3 scale, Vec2 anchored) const;

    /// The frame of any object: a canvas is the whole reference resolution, a RectTransform lays out in its
    /// parent's frame, anything else shares its parent's frame.
    static UiFrame frameOf(const SceneObject& object);
    /// The frame of an object whose parent's frame is `parent` (one step of `frameOf`).
    static UiFrame frameIn(const UiFrame& parent, const SceneObject& object);
    /// frameOf(object).rect().
    static Rect rectOf(const SceneObject& object);
};

}  // namespace engine
