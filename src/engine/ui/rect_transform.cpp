#include "engine/ui/rect_transform.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene_object.hpp"
#include "engine/ui/canvas.hpp"

namespace engine {

Rect Rect::intersect(const Rect& o) const {
    const float left = std::max(x, o.x);
    const float top = std::max(y, o.y);
    const float right = std::min(x + w, o.x + o.w);
    const float bottom = std::min(y + h, o.y + o.h);
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

Rect UiFrame::rect() const {
    const Vec2 a = toCanvas({local.x, local.y});
    const Vec2 b = toCanvas({local.x + local.w, local.y + local.h});
    // A negative scale mirrors the rect; keep the corner at the top left.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

UiFrame UiFrame::canvas() {
    return {{0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight}, {0, 0}, {1, 1}};
}

void RectTransform::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

void RectTransform::placeTopLeft(const Rect& at) {
    setAnchor({0, 0});
    pivot = {0, 0};
    anchoredPosition = {at.x, at.y};
    sizeDelta = {at.w, at.h};
}

void RectTransform::movePivotKeepingRect(Vec2 to) {
    // With point anchors the pivot sits at the anchored position; the rect's size does not depend on it.
    anchoredPosition.x += (to.x - pivot.x) * sizeDelta.x;
    anchoredPosition.y += (to.y - pivot.y) * sizeDelta.y;
    pivot = to;
}

UiFrame RectTransform::layoutIn(const UiFrame& parent) const {
    return layoutIn(parent, transform().localScale(), anchoredPosition);
}

UiFrame RectTransform::layoutIn(const UiFrame& parent, Vec3 s, Vec2 anchored) const {
    const Rect& p = parent.local;
    const float left = p.x + anchorMin.x * p.w;
    const float top = p.y + anchorMin.y * p.h;
    const float right = p.x + anchorMax.x * p.w;
    const float bottom = p.y + anchorMax.y * p.h;
    const float w = right - left + sizeDelta.x;
    const float h = bottom - top + sizeDelta.y;
    // The pivot sits at the anchor box's point of the same fractions, moved by the anchored position.
    const Vec2 at{left + pivot.x * (right - left) + anchored.x, top + pivot.y * (bottom - top) + anchored.y};

    UiFrame frame;
    frame.local = {at.x - pivot.x * w, at.y - pivot.y * h, w, h};
    // The object's own scale acts about the pivot: canvas = parent(at + s * (q - at)).
    frame.scale = {parent.scale.x * s.x, parent.scale.y * s.y};
    frame.offset = {parent.offset.x + parent.scale.x * at.x * (1 - s.x),
                    parent.offset.y + parent.scale.y * at.y * (1 - s.y)};
    return frame;
}

UiFrame RectTransform::frameIn(const UiFrame& parent, const SceneObject& object) {
    if (object.getComponent<Canvas>()) return UiFrame::canvas();
    if (const auto* rect = object.getComponent<RectTransform>()) return rect->layoutIn(parent);
    return parent;
}

UiFrame RectTransform::frameOf(const SceneObject& object) {
    if (object.getComponent<Canvas>()) return UiFrame::canvas();
    const UiFrame parent = object.parent() ? frameOf(*object.parent()) : UiFrame::canvas();
    return frameIn(parent, object);
}

Rect RectTransform::rectOf(const SceneObject& object) {
    return frameOf(object).rect();
}

Rect RectTransform::worldRect() const {
    return rectOf(object());
}

}  // namespace engine
