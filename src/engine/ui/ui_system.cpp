/*
 * Flattens the shown canvases into one back-to-front list of elements, and finds what a press hits
 * by walking that list from its end, so what is drawn last is hit first. The list is rebuilt on
 * each call by a depth-first walk that hands the parent's frame and clip down to its children.
 * Once per frame beforeUpdate runs the pointer through press, move and release, in that order: a
 * press outside a scroll view reaches its button at once, one inside is tracked until it turns
 * into a drag or a click. The tracked button and scroll view are held as Refs, since either may be
 * gone by a later frame.
 */
#include "engine/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene_object.hpp"
#include "engine/ui/back_target.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

// What the UI needs of one object, found in a single pass over its components (this runs for every
// object of every shown canvas, and each failed cast costs).
struct Parts {
    bool canvas = false;
    const RectTransform* rect = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    bool widget = false;
    bool clips = false;
};

Parts partsOf(const SceneObject& object) {
    Parts parts;
    for (const auto& owned : object.components()) {
        Component* c = owned.get();
        if (auto* rect = dynamic_cast<RectTransform*>(c)) {
            // The first RectTransform wins, and its enabled flag is not looked at: a disabled one
            // still places the object.
            if (!parts.rect) parts.rect = rect;
        } else if (auto* image = dynamic_cast<Image*>(c)) {
            // Skipping here lets a later enabled Image be the one drawn, and keeps a disabled
            // raycast target from taking presses.
            if (!image->enabled()) continue;
            if (!parts.image) parts.image = image;
            parts.widget = parts.widget || image->raycastTarget;
        } else if (auto* text = dynamic_cast<Text*>(c)) {
            if (text->enabled() && !parts.text) parts.text = text;
        } else if (dynamic_cast<Button*>(c)) {
            parts.widget = parts.widget || c->enabled();
        } else if (dynamic_cast<ScrollRect*>(c)) {
            // Disabling a ScrollRect ends its clipping too, so its content then shows outside the
            // viewport.
            parts.clips = parts.clips || c->enabled();
            parts.widget = parts.widget || c->enabled();
        } else if (dynamic_cast<Canvas*>(c)) {
            parts.canvas = true;
        }
    }
    return parts;
}

// The nearest enabled T on `from` or above it, up to its canvas.
template <class T>
T* nearest(SceneObject* from) {
    for (SceneObject* o = from; o; o = o->parent()) {
        for (const auto& c : o->components())
            if (T* t = dynamic_cast<T*>(c.get()); t && t->enabled()) return t;
        // Tested after the components, so a Button on the canvas object itself is still found.
        if (o->getComponent<Canvas>()) break;
    }
    return nullptr;
}

void collect(SceneObject& object, const Parts& parts, Canvas* canvas, const UiFrame& frame, const Rect& clip,
             const DrawnMotion* drawn, std::vector<UiElement>& out) {
    const Rect rect = frame.rect();
    out.push_back({&object, canvas, rect, clip, parts.image, parts.text, parts.widget, frame.scale});
    // The element keeps the clip from above; only its descendants are narrowed to the viewport. If
    // the clip spans 0 to 100 and the viewport 50 to 150, the children get 50 to 100. Nested
    // scroll views narrow it further.
    const Rect inner = parts.clips ? clip.intersect(rect) : clip;
    for (SceneObject* child : object.children()) {
        if (!child->activeSelf()) continue;
        const Parts childParts = partsOf(*child);
        // A canvas inside a canvas is a layer of its own.
        if (childParts.canvas) continue;
        // A child without a RectTransform passes its parent's frame on unchanged. With `drawn`,
        // the scale and position shown at this moment replace the stored ones; without it, as for
        // presses, the plain layout counts.
        const UiFrame childFrame =
            !childParts.rect ? frame
            : drawn          ? childParts.rect->layoutIn(
                                   frame, drawn->drawnLocalScale(*child),
                                   drawn->drawnAnchoredPosition(*child, childParts.rect->anchoredPosition))
                    : childParts.rect->layoutIn(frame);
        collect(*child, childParts, canvas, childFrame, inner, drawn, out);
    }
}

}  // namespace

UiSystem& ui(Engine& engine) {
    if (UiSystem* existing = engine.system<UiSystem>()) return *existing;
    // The event system exists before the first press, so no system is added while systems run.
    eventSystem(engine);
    return engine.addSystem(std::make_unique<UiSystem>(engine));
}

bool gameTap(Engine& engine) {
    const Input& input = engine.input();
    if (input.playerHeld() && !input.replayTap()) return false;
    return input.pointerDown(0) && !ui(engine).pressOnWidget();
}

void UiSystem::addCanvas(Canvas* canvas) {
    canvases_.emplace_back(canvas);
}

std::vector<Canvas*> UiSystem::canvases() const {
    std::vector<Canvas*> shown;
    // A destroyed canvas leaves an empty Ref here until beforeUpdate erases it, hence the null
    // check.
    for (const Ref<Canvas>& ref : canvases_)
        if (Canvas* canvas = ref.get(); canvas && canvas->visible()) shown.push_back(canvas);
    // Stable, so canvases with an equal sortOrder keep the order they were added in: orders 1, 0,
    // 1 draw as second, first, third.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return shown;
}

std::vector<UiElement> UiSystem::elements(const DrawnMotion* drawn) const {
    std::vector<UiElement> out;
    const UiFrame screen = UiFrame::canvas();
    // The canvas object itself takes the whole screen frame; a RectTransform on it is not applied.
    for (Canvas* canvas : canvases())
        collect(canvas->object(), partsOf(canvas->object()), canvas, screen, screen.rect(), drawn, out);
    return out;
}

namespace {
SceneObject* topmostIn(const std::vector<UiElement>& all, Vec2 point) {
    // Both tests are needed: a row scrolled out of its viewport still contains the point in its
    // rect, but its clip does not. Elements that are not widgets are passed over, so a plain label
    // lets the press through to what lies behind it.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->widget && it->rect.contains(point) && it->clip.contains(point)) return it->object;
    return nullptr;
}
}  // namespace

SceneObject* UiSystem::topmostAt(Vec2 point) const {
    return topmostIn(elements(), point);
}

Button* UiSystem::buttonAt(Vec2 point, const std::vector<UiElement>& all) const {
    return buttonOf(topmostIn(all, point));
}

Button* UiSystem::buttonOf(SceneObject* widget) {
    return widget ? nearest<Button>(widget) : nullptr;
}

ScrollRect* UiSystem::dragged() const {
    ScrollRect* scroll = pressScroll_.get();
    return dragging_ && scroll && scroll->dragging() ? scroll : nullptr;
}

void UiSystem::beforeUpdate() {
    std::erase_if(canvases_, [](const Ref<Canvas>& ref) { return !ref; });
    pressOnWidget_ = false;
    const Input& input = engine_.input();
    const Vec2 at = input.pointerPosition();
    // A tap from the keyboard steers the game but has no place on the screen to press.
    if (input.pointerDown() && input.pointerOnScreen()) pointerPressed(at);
    // Moving comes before releasing, so a pointer that jumps 15 pixels in the very frame it is let
    // go ends as a drag and not as a click.
    if (tracking_ && (input.pointerHeld() || input.pointerUp())) pointerMoved(at);
    if (input.pointerUp()) pointerReleased(at);
    if (input.keyDown("escape") && offerBack()) engine_.input().consumeKey("escape");
    focus_.update(*this, engine_.input());
}

bool UiSystem::offerBack() {
    const std::vector<UiElement> all = elements();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        for (BackTarget* target : it->object->getComponents<BackTarget>()) {
            if (!target->enabled() || !target->onBack) continue;
            // Copy: the handler may close (destroy) the panel it sits on.
            const std::function<bool()> handler = target->onBack;
            // The handler may destroy this object; the Back still counts as taken then, only
            // without the notification.
            const Ref<SceneObject> taker(it->object);
            if (!handler()) continue;
            if (SceneObject* object = taker.get()) eventSystem(engine_).notifyBack(*object);
            return true;
        }
    }
    return false;
}

void UiSystem::pointerPressed(Vec2 at) {
    if (tracking_) {
        // A release we never saw: finish a drag, drop a waiting click.
        if (ScrollRect* scroll = dragged()) scroll->endDrag(lastPosition_);
        tracking_ = dragging_ = false;
    }
    SceneObject* hit = topmostAt(at);
    pressOnWidget_ = hit != nullptr;
    Button* button = hit ? nearest<Button>(hit) : nullptr;
    // A press on empty space or on anything without an interactable button clears the selection.
    if (!button || !button->interactable) eventSystem(engine_).setSelected(nullptr);
    if (!hit) return;
    ScrollRect* scroll = nearest<ScrollRect>(hit);
    if (!scroll) {
        if (button) button->press();
        return;
    }
    scroll->stopMovement();
    tracking_ = true;
    dragging_ = false;
    pressPosition_ = lastPosition_ = at;
    // May be null: a press on a plain row can still drag the list, it just clicks nothing on
    // release.
    pressButton_ = button;
    pressScroll_ = scroll;
}

void UiSystem::pointerMoved(Vec2 at) {
    ScrollRect* scroll = pressScroll_.get();
    // The view was destroyed or switched off during the press. Dropping the tracking also cancels
    // the waiting click, as pointerReleased returns early without it.
    if (!scroll || !scroll->isActiveAndEnabled()) {
        tracking_ = dragging_ = false;
        return;
    }
    if (!dragging_) {
        // Straight-line distance from the press point, with the threshold itself still waiting: a
        // move of (6, 8) is exactly 10 and stays a click, (8, 8) is about 11.3 and starts the
        // drag.
        if (std::hypot(at.x - pressPosition_.x, at.y - pressPosition_.y) <= kDragThreshold) return;
        dragging_ = true;
        scroll->beginDrag(pressPosition_, at);
        scroll->drag(at);
    } else if (!(at == lastPosition_)) {
        scroll->drag(at);
    }
    lastPosition_ = at;
}

void UiSystem::pointerReleased(Vec2 at) {
    if (!tracking_) return;
    tracking_ = false;
    if (dragging_) {
        dragging_ = false;
        if (ScrollRect* scroll = pressScroll_.get()) scroll->endDrag(at);
        return;
    }
    Button* button = pressButton_.get();
    if (!button) return;
    SceneObject* under = topmostAt(at);
    // Looked up afresh, since the content may have moved since the press. Pressing a button's
    // label and releasing on its icon still counts, as both lead up to the same button; a widget
    // now covering it does not.
    if (under && nearest<Button>(under) == button) button->press();
}

}  // namespace engine
