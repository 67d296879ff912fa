#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/vec.hpp"

namespace engine {

class RectTransform;

/// A scroll view: its own rect is the viewport, `content` (a RectTransform, usually a child) moves inside
/// it and is clamped so that it never leaves a gap at an edge it could cover (content smaller than the
/// viewport stays inside it). The view clips its descendants, for drawing and for presses.
///
/// The UI system turns a press on the view that moves more than a few pixels into beginDrag / drag /
/// endDrag; other code may call them too. After a release the content keeps moving at `velocity()`,
/// which decays (real time, so it scrolls while the game is paused).
///
/// Listening: other components (a pager that snaps to pages) add a DragListener in their `awake`; its
/// functions run after the view has handled each event, so `begin` sees `dragging()` true and `end` may
/// stop the movement or start a snap. Listeners live as long as the scroll view; capture only what lives
/// as long (a component on the same object, or a Ref).
class ScrollRect final : public Component {
  public:
    /// A drag event, in canvas pixels.
    struct DragEvent {
        Vec2 position;       // where the pointer is now
        Vec2 delta;          // since the previous event of this drag
        Vec2 pressPosition;  // where the drag's press began
    };
    struct DragListener {
        std::function<void(const DragEvent&)> begin;
        std::function<void(const DragEvent&)> drag;
        std::function<void(const DragEvent&)> end;
    };

    bool horizontal = true;
    bool vertical = true;
    /// Keep moving after a release.
    bool inertia = true;
    /// The share of the velocity left after one second of coasting (0..1).
    float decelerationRate = 0.135f;

    /// The moving rect; nullptr when unset or destroyed.
    RectTransform* content() const;
    void setContent(RectTransform* content);
    /// Uses the RectTransform of `object`, looked up when the view wakes (a template's objects get their
    /// components after the view's fields are read).
    void setContentObject(SceneObject* object);

    /// Canvas pixels per second.
    Vec2 velocity() const { return velocity_; }
    void setVelocity(Vec2 velocity) { velocity_ = velocity; }
    void stopMovement() { velocity_ = {0, 0}; }

    /// Per axis, 0 with the content's left (top) edge at the viewport's, 1 with its right (bottom) edge at
    /// the viewport's; 0 on an axis where the content is no bigger than the viewport.
    Vec2 normalizedPosition() const;
    /// Moves the content there (values clamped to 0..1; axes that cannot scroll stay).
    void setNormalizedPosition(Vec2 position);

    bool dragging() const { return dragging_; }
    /// Returns an id for removeDragListener.
    int addDragListener(DragListener listener);
    void removeDragListener(int id);

    /// The drag hooks, in canvas pixels. beginDrag fixes the content's start; drag moves it by the pointer's
    /// travel from `pressPosition` along the enabled axes, clamped; endDrag ends the drag. Ignored while
    /// inactive, without content, or out of order (a drag or end with no drag begun).
    void beginDrag(Vec2 pressPosition, Vec2 position);
    void drag(Vec2 position);
    void endDrag(Vec2 position);

    void awake() override;
    void update() override;
    void onDisable() override;

  private:
    Vec2 contentPosition() const;
    /// Moves the content by `delta` canvas pixels along the enabled axes, then clamps it. Returns which axes
    /// the clamp stopped.
    std::pair<bool, bool> moveContent(Vec2 delta);
    void notify(std::function<void(const DragEvent&)> DragListener::*which, const DragEvent& event);

    Ref<RectTransform> content_;
    Ref<SceneObject> contentObject_;
    Vec2 velocity_{0, 0};
    bool dragging_ = false;
    Vec2 pressPosition_{0, 0};
    Vec2 lastPosition_{0, 0};
    Vec2 contentStart_{0, 0};  // content's canvas position when the drag began
    Vec2 previousContent_{0, 0};
    bool hasPrevious_ = false;
    std::vector<std::pair<int, DragListener>> listeners_;
    int nextListenerId_ = 1;
};

}  // namespace engine
