#pragma once

#include <vector>

#include "engine/engine.hpp"
#include "engine/object.hpp"
#include "engine/ui/focus.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class Button;
class Canvas;
class Image;
class ScrollRect;
class Text;

/// One object of a shown canvas, as the renderer draws it: its rect and the clip of the scroll views
/// around it, in canvas pixels, and its first enabled Image and Text (draw the image, then the text).
/// Valid until the scene changes; collect again each frame.
struct UiElement {
    SceneObject* object;
    Canvas* canvas;
    Rect rect;
    Rect clip;
    Image* image;  // nullptr when none
    Text* text;    // nullptr when none
    /// Takes pointer presses (see UiSystem).
    bool widget;
    /// The world scale of the rect (the product of the scales above it): text is drawn at this scale.
    Vec2 scale{1, 1};
};

/// Lays out the canvases and turns the pointer into widget presses and scroll drags.
///
/// Runs once per frame in `beforeUpdate` (step 5 of `Engine::frame`, before the components' update calls),
/// so a component's update can ask whether this frame's press was taken by a widget.
///  - A press goes to the topmost widget under the pointer: canvases by sortOrder, children over parents,
///    later siblings over earlier ones; only active objects of shown canvases, inside the clip of their
///    scroll views. Widgets are objects with an enabled Image that is a raycast target, an enabled Button,
///    or an enabled ScrollRect. From that widget the press goes up to the nearest enabled Button (a label
///    or icon inside a button presses it); a non-interactable button, or a plain image with no button
///    above it, takes the press and nothing happens (a lock cover over a button).
///  - Outside scroll views the button is pressed on the frame the pointer goes down. Inside one, the
///    press waits: moving more than kDragThreshold pixels while held becomes beginDrag / drag / endDrag on
///    the nearest scroll view; releasing before that presses the button (if the pointer is still on it).
///  - A Back goes to the topmost shown BackTarget that takes it (see BackTarget).
///  - Then the focus moves and focus presses of the keyboard and gamepad (see FocusNavigator).
class UiSystem : public EngineSystem {
  public:
    /// Canvas pixels a held pointer must travel before a press becomes a drag.
    static constexpr float kDragThreshold = 10;

    explicit UiSystem(Engine& engine) : engine_(engine) {}

    void beforeUpdate() override;
    /// The pause card's buttons work while the game is paused.
    bool runsWhilePaused() const override { return true; }

    /// Called by each Canvas when it wakes.
    void addCanvas(Canvas* canvas);
    /// The shown canvases (see Canvas::visible) in draw order.
    std::vector<Canvas*> canvases() const;
    /// Every active object of the shown canvases in draw order (parents before children), with its rect.
    /// Presses find their widgets by these; with `drawn`, the rects are those of the frame being drawn
    /// (a panel's pop at the present moment, DrawnMotion's local scales).
    std::vector<UiElement> elements(const DrawnMotion* drawn = nullptr) const;
    /// The topmost widget under `point` (canvas pixels), or nullptr.
    SceneObject* topmostAt(Vec2 point) const;
    /// The button a press of `widget` goes to: the nearest enabled Button on it or above it in its canvas
    /// (nullptr for a plain image, which takes the press itself).
    static Button* buttonOf(SceneObject* widget);
    /// The enabled button a press at `point` would reach among `all` (from `elements()`), or nullptr.
    Button* buttonAt(Vec2 point, const std::vector<UiElement>& all) const;

    /// The keyboard and gamepad focus (see FocusNavigator).
    const FocusNavigator& focus() const { return focus_; }
    FocusNavigator& focus() { return focus_; }

    /// True in a frame whose pointer press landed on a widget (from beforeUpdate on).
    bool pressOnWidget() const { return pressOnWidget_; }
    /// The scroll view being dragged by the pointer, or nullptr.
    ScrollRect* dragged() const;

    /// Offers a Back to the shown BackTargets, topmost first; true when one took it.
    bool offerBack();

  private:
    void pointerPressed(Vec2 at);
    void pointerMoved(Vec2 at);
    void pointerReleased(Vec2 at);

    Engine& engine_;
    std::vector<Ref<Canvas>> canvases_;
    bool pressOnWidget_ = false;
    // The press being followed inside a scroll view.
    bool tracking_ = false;
    bool dragging_ = false;
    Vec2 pressPosition_{0, 0};
    Vec2 lastPosition_{0, 0};
    Ref<Button> pressButton_;
    Ref<ScrollRect> pressScroll_;
    FocusNavigator focus_;
};

/// The UI system of `engine`, created on first use (with the event system).
UiSystem& ui(Engine& engine);

/// A tap meant for the game: the pointer went down this frame (or a key tapped) and no widget took it.
/// Ask from a component's update on (after UiSystem::beforeUpdate).
bool gameTap(Engine& engine);

}  // namespace engine
