/*
 * Moves a content rect inside a viewport by dragging, coasting or setting a normalized position.
 * All three go through moveContent, which clamps in canvas pixels and then writes the content's
 * anchoredPosition. During a drag, update() measures the content's speed from frame to frame;
 * after the release it uses that speed to coast, until it decays or an edge stops it. Drag events
 * reach the listeners after the view's own state has been updated.
 */
#include "engine/ui/scroll_rect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

namespace {
// Below this speed (canvas pixels per second) coasting stops.
constexpr float kStopSpeed = 1.0f;
// How fast the measured drag speed follows the pointer (per second).
constexpr float kVelocitySmoothing = 10.0f;

// std::clamp needs its bounds in order, and here either may be the larger. In a 100 wide viewport
// at 0, content 300 wide may start from -200 to 0, and content 40 wide from 0 to 60.
float clampRange(float value, float a, float b) {
    return std::clamp(value, std::min(a, b), std::max(a, b));
}
}  // namespace

RectTransform* ScrollRect::content() const {
    return content_.get();
}

void ScrollRect::setContent(RectTransform* content) {
    content_ = content;
    contentObject_ = content ? &content->object() : nullptr;
    // Forgets the last measured position, so the jump from the old content to the new one is not
    // taken for drag speed.
    hasPrevious_ = false;
}

void ScrollRect::setContentObject(SceneObject* object) {
    contentObject_ = object;
    // May find nothing if the object has no RectTransform yet; awake() then looks again through
    // contentObject_.
    content_ = object ? object->getComponent<RectTransform>() : nullptr;
    hasPrevious_ = false;
}

void ScrollRect::awake() {
    SceneObject* target = contentObject_.get();
    if (target && !content_) {
        content_ = target->getComponent<RectTransform>();
        if (!content_)
            log().error("scroll view " + object().path() + ": content " + target->path() +
                        " has no RectTransform");
    }
}

Vec2 ScrollRect::contentPosition() const {
    const RectTransform* c = content();
    if (!c) return {0, 0};
    const Rect r = c->worldRect();
    return {r.x, r.y};
}

std::pair<bool, bool> ScrollRect::moveContent(Vec2 delta) {
    RectTransform* c = content();
    if (!c) return {false, false};
    const Rect view = RectTransform::rectOf(object());
    const Rect now = c->worldRect();
    const float wantX = now.x + (horizontal ? delta.x : 0);
    const float wantY = now.y + (vertical ? delta.y : 0);
    // A disabled axis keeps its position and wants no other, so it is never reported as stopped.
    const float x = horizontal ? clampRange(wantX, view.x, view.x + view.w - now.w) : now.x;
    const float y = vertical ? clampRange(wantY, view.y, view.y + view.h - now.h) : now.y;

    // Canvas pixels to the content's own layout units (its parent may be scaled).
    const SceneObject* parent = c->object().parent();
    const UiFrame parentFrame = parent ? RectTransform::frameOf(*parent) : UiFrame::canvas();
    // With a parent scale of 2, a move of 10 canvas pixels adds 5 to anchoredPosition. At scale 0
    // no offset could move the content, so the axis is skipped.
    if (parentFrame.scale.x != 0) c->anchoredPosition.x += (x - now.x) / parentFrame.scale.x;
    if (parentFrame.scale.y != 0) c->anchoredPosition.y += (y - now.y) / parentFrame.scale.y;
    return {x != wantX, y != wantY};
}

Vec2 ScrollRect::normalizedPosition() const {
    const RectTransform* c = content();
    if (!c) return {0, 0};
    const Rect view = RectTransform::rectOf(object());
    const Rect r = c->worldRect();
    // Content 300 long starting 50 before a viewport of 100 gives 50 / (300 - 100) = 0.25.
    auto axis = [](float viewStart, float viewSize, float start, float size) {
        if (size <= viewSize) return 0.0f;
        return std::clamp((viewStart - start) / (size - viewSize), 0.0f, 1.0f);
    };
    return {axis(view.x, view.w, r.x, r.w), axis(view.y, view.h, r.y, r.h)};
}

void ScrollRect::setNormalizedPosition(Vec2 position) {
    const RectTransform* c = content();
    if (!c) return;
    const Rect view = RectTransform::rectOf(object());
    const Rect r = c->worldRect();
    // The inverse of normalizedPosition: 0.25 with the same sizes puts the start 50 before the
    // viewport's. Content that is no bigger returns its own start, which asks for no move.
    auto target = [](float n, float viewStart, float viewSize, float start, float size) {
        if (size <= viewSize) return start;
        return viewStart - std::clamp(n, 0.0f, 1.0f) * (size - viewSize);
    };
    moveContent({target(position.x, view.x, view.w, r.x, r.w) - r.x,
                 target(position.y, view.y, view.h, r.y, r.h) - r.y});
}

int ScrollRect::addDragListener(DragListener listener) {
    const int id = nextListenerId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void ScrollRect::removeDragListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

// `which` selects the begin, drag or end function; listeners that left it empty are skipped.
// Because of the copy, a listener removed during an event still receives that event.
void ScrollRect::notify(std::function<void(const DragEvent&)> DragListener::*which, const DragEvent& event) {
    // Copy: a listener may add or remove listeners.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners)
        if (listener.*which) (listener.*which)(event);
}

void ScrollRect::beginDrag(Vec2 pressPosition, Vec2 position) {
    if (dragging_ || !isActiveAndEnabled() || !content()) return;
    dragging_ = true;
    pressPosition_ = pressPosition;
    contentStart_ = contentPosition();
    velocity_ = {0, 0};
    // The first delta covers the whole way from the press. The content does not move yet; the
    // first drag() makes up that distance.
    const DragEvent event{
        position, {position.x - pressPosition.x, position.y - pressPosition.y}, pressPosition};
    lastPosition_ = position;
    notify(&DragListener::begin, event);
}

void ScrollRect::drag(Vec2 position) {
    if (!dragging_ || !content()) return;
    const Vec2 now = contentPosition();
    // Measured from the start of the drag, not from the last event. If the pointer goes 50 pixels
    // past the point where the content hit its edge, it must come back those 50 before the content
    // moves again.
    const Vec2 want{contentStart_.x + position.x - pressPosition_.x,
                    contentStart_.y + position.y - pressPosition_.y};
    moveContent({want.x - now.x, want.y - now.y});
    const DragEvent event{
        position, {position.x - lastPosition_.x, position.y - lastPosition_.y}, pressPosition_};
    lastPosition_ = position;
    notify(&DragListener::drag, event);
}

void ScrollRect::endDrag(Vec2 position) {
    if (!dragging_) return;
    // Cleared before the listeners run, so an `end` listener sees the drag as over and may set a
    // new velocity. The content is not checked, so a drag whose content is gone still ends.
    dragging_ = false;
    if (!inertia) velocity_ = {0, 0};
    const DragEvent event{
        position, {position.x - lastPosition_.x, position.y - lastPosition_.y}, pressPosition_};
    lastPosition_ = position;
    notify(&DragListener::end, event);
}

void ScrollRect::onDisable() {
    // Every begun drag gets its end, so listeners can rely on the pairing.
    if (dragging_) endDrag(lastPosition_);
    // Comes after endDrag, which keeps the velocity for coasting and whose listeners may have set
    // one.
    velocity_ = {0, 0};
    hasPrevious_ = false;
}

void ScrollRect::update() {
    const float dt = engine().time().unscaledDeltaTime();
    if (dt <= 0 || !content()) return;
    if (dragging_) {
        if (hasPrevious_) {
            const Vec2 position = contentPosition();
            const Vec2 measured{(position.x - previousContent_.x) / dt,
                                (position.y - previousContent_.y) / dt};
            // Moves part of the way to the measured speed: a fifth at dt = 0.02, all of it from
            // 0.1 seconds up. This evens out jerky pointer input.
            const float t = std::min(1.0f, dt * kVelocitySmoothing);
            velocity_ = {velocity_.x + (measured.x - velocity_.x) * t,
                         velocity_.y + (measured.y - velocity_.y) * t};
        }
    } else if (inertia && (velocity_.x != 0 || velocity_.y != 0)) {
        // The power makes the decay independent of the frame rate: at a rate of 0.135, a speed of
        // 1000 falls to 135 after one second, however many frames that took.
        const float keep = std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
        velocity_ = {velocity_.x * keep, velocity_.y * keep};
        // Decay alone only approaches zero, so slow axes are stopped here, each by itself.
        if (std::abs(velocity_.x) < kStopSpeed) velocity_.x = 0;
        if (std::abs(velocity_.y) < kStopSpeed) velocity_.y = 0;
        const auto [stoppedX, stoppedY] = moveContent({velocity_.x * dt, velocity_.y * dt});
        if (stoppedX) velocity_.x = 0;
        if (stoppedY) velocity_.y = 0;
    } else if (!inertia) {
        velocity_ = {0, 0};
    }
    // Recorded while coasting or at rest too, so a new drag can be measured from its first update.
    previousContent_ = contentPosition();
    hasPrevious_ = true;
}

}  // namespace engine
