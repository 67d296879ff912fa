#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/input.hpp"
#include "engine/object.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class Button;
class UiSystem;

/// A button the focus can rest on, with its visible rect in canvas pixels.
struct FocusTarget {
    Button* button;
    Rect rect;
};

/// The keyboard and gamepad focus: at most one button of the shown screen, moved by the arrow keys, Tab, the
/// d-pad and the stick, and pressed by Enter or the gamepad's South button. The focus rests only on buttons a
/// tap at their centre would press (interactable, on a shown canvas, not covered, not scrolled out of view),
/// so it follows whatever screen is on top. It is shown from the first move, or on a card's default button
/// as soon as that comes up pressable with no focus shown, and dropped when its button stops being such a
/// target. Owned by the UI system, updated in its `beforeUpdate`; main thread only.
class FocusNavigator {
  public:
    /// Applies this frame's focus moves and presses. A South press with no focus shown becomes a tap.
    void update(UiSystem& ui, Input& input);
    /// While `held` returns true (a level is being played) no focus is shown and the keys that move it do
    /// nothing, so South is always a tap there. Empty: never held.
    void setHeld(std::function<bool()> held) { held_ = std::move(held); }

    /// The focused button, or nullptr when no focus is shown.
    Button* focused() const;
    /// The focused button's visible rect as of the last update, when a focus is shown.
    std::optional<Rect> focusedRect() const;

    /// Every button the focus can rest on now, in draw order.
    static std::vector<FocusTarget> targets(const UiSystem& ui);

    /// `button` is its card's default answer (see Button::setDefaultFocus).
    void addDefault(Button* button);

  private:
    void focus(const FocusTarget& target);
    /// Notes which default buttons came up pressable since the last frame; true while one waits for the
    /// focus (it may still be covered by another card).
    bool refreshDefaults();
    /// Gives the focus to the latest waiting default button that is a target in `all`.
    const FocusTarget* takeDefault(const std::vector<FocusTarget>& all);

    struct DefaultButton {
        Ref<Button> button;
        bool up = false;
        bool waiting = false;
    };
    std::vector<DefaultButton> defaults_;
    Ref<Button> focused_;
    Rect rect_;
    std::function<bool()> held_;
};

}  // namespace engine
