#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/math.hpp"

namespace ad {

/// What the player did this frame: pointer presses and key presses, filled by the front end or a script.
/// Positions are in canvas reference pixels (1080 x 1920, origin top left, y down).
class Input {
  public:
    /// Pointer button `button` went down this frame (button 0 is a tap).
    bool pointerDown(int button = 0) const { return button == 0 && pointerDown_; }
    bool pointerUp(int button = 0) const { return button == 0 && pointerUp_; }
    bool pointerHeld(int button = 0) const { return button == 0 && pointerHeld_; }
    Vec2 pointerPosition() const { return pointerPosition_; }
    /// False for a tap that came from a key (Space): it steers the game but presses no widget.
    bool pointerOnScreen() const { return pointerOnScreen_; }

    /// The key went down this frame. Names: "escape" (the Back key), "a" … "z", "0" … "9", "space",
    /// "return", "f1" … "f12"; any case.
    bool keyDown(std::string_view name) const { return keysDown_.contains(canonicalKey(name)); }

    // Filled by the front end or the script runner before the frame runs.
    void pressPointer(Vec2 position);
    /// A tap with no place on the screen (the Space key).
    void pressTap();
    void movePointer(Vec2 position) { pointerPosition_ = position; }
    void releasePointer(Vec2 position);
    void pressKey(std::string_view name) { keysDown_.insert(canonicalKey(name)); }
    /// Clears the went-down / went-up state once the frame has used it.
    void endFrame();

    /// Lower case, with "back" as a name for "escape".
    static std::string canonicalKey(std::string_view name);

  private:
    bool pointerDown_ = false;
    bool pointerUp_ = false;
    bool pointerHeld_ = false;
    bool pointerOnScreen_ = true;
    Vec2 pointerPosition_{540, 960};
    std::unordered_set<std::string> keysDown_;
};

}  // namespace ad
