#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/vec.hpp"

namespace engine {

/// A move of the keyboard / gamepad focus over the buttons of the shown screen.
enum class FocusMove { Up, Down, Left, Right, Next, Previous };

/// The buttons of a standard gamepad, named by position (South is A on an Xbox pad, Cross on a PlayStation).
enum class GamepadButton {
    South,
    East,
    West,
    North,
    Back,
    Guide,
    Start,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight
};

/// What the player did this frame: pointer presses, keys and gamepad buttons, filled by the front end or a
/// script. Keys and buttons are also turned into the game's actions here (tap, Back, pause, focus moves), the
/// one place that binds them for every front end. Positions are in canvas reference pixels (1080 x 1920,
/// origin top left, y down).
class Input {
  public:
    /// Pointer button `button` went down this frame (button 0 is a tap).
    bool pointerDown(int button = 0) const { return button == 0 && pointerDown_; }
    bool pointerUp(int button = 0) const { return button == 0 && pointerUp_; }
    bool pointerHeld(int button = 0) const { return button == 0 && pointerHeld_; }
    Vec2 pointerPosition() const { return pointerPosition_; }
    /// False for a tap that came from a key or a gamepad button: it steers the game but presses no widget.
    bool pointerOnScreen() const { return pointerOnScreen_; }

    /// The key went down this frame. Names: "escape" (the Back key, also East / Back on a gamepad), "a" …
    /// "z", "0" … "9", "space", "return", "tab", "shift+tab", "up", "f1" … "f12"; any case.
    bool keyDown(std::string_view name) const {
        return !keysDown_.empty() && keysDown_.contains(canonicalKey(name));  // most frames have no key
    }
    /// The gamepad button went down this frame.
    bool buttonDown(GamepadButton button) const { return buttonsDown_.contains(static_cast<int>(button)); }

    /// The focus move asked for this frame (arrow keys, Tab, d-pad, left stick), if any.
    std::optional<FocusMove> focusMove() const { return focusMove_; }
    /// Enter went down: press the focused button (or show the focus when none is shown).
    bool confirmDown() const { return confirm_; }
    /// The gamepad's South button went down: press the focused button, or tap when no focus is shown. The
    /// UI system settles which (see UiSystem).
    bool confirmOrTapDown() const { return confirmOrTap_; }
    /// P or Start went down: pause, or resume from the pause.
    bool pauseDown() const { return pause_; }
    /// A gamepad in use was unplugged this frame (the player lost their controls: a run pauses).
    bool gamepadLost() const { return gamepadLost_; }

    // Filled by the front end or the script runner before the frame runs.
    void pressPointer(Vec2 position);
    /// A tap with no place on the screen (Space, a gamepad button).
    void pressTap();
    void movePointer(Vec2 position) { pointerPosition_ = position; }
    void releasePointer(Vec2 position);
    /// A key went down; applies its binding (Space taps, Enter confirms, arrows move the focus, …).
    void pressKey(std::string_view name);
    /// A gamepad button went down; applies its binding (South taps or confirms, East is Back, …).
    void pressButton(GamepadButton button);
    /// A focus move that comes from neither a key nor a button (a gamepad stick pushed over).
    void moveFocus(FocusMove move) { focusMove_ = move; }
    /// While a recorded run plays, the player's keys, buttons and taps steer nothing: keys and gamepad
    /// buttons are dropped and a tap only presses widgets (see gameTap); the replay's own taps go through
    /// pressReplayTap.
    /// Holding forgets the keys and buttons already down this frame too (a Back pressed with the tap that
    /// starts the replay must not act on the screen the replay replaces).
    void holdPlayer(bool held) {
        playerHeld_ = held;
        if (!held) return;
        keysDown_.clear();
        buttonsDown_.clear();
        focusMove_.reset();
        confirm_ = false;
        confirmOrTap_ = false;
        pause_ = false;
    }
    bool playerHeld() const { return playerHeld_; }
    /// A tap of the recorded run being played.
    void pressReplayTap() {
        pointerDown_ = true;
        pointerOnScreen_ = false;
        replayTap_ = true;
    }
    /// The tap this frame came from a replay.
    bool replayTap() const { return replayTap_; }
    /// A gamepad was unplugged.
    void loseGamepad() { gamepadLost_ = true; }
    /// Clears the went-down / went-up state once the frame has used it.
    void endFrame();
    /// Something went down or up since the last game frame ended, for the next one to answer.
    bool pressWaiting() const {
        return replayTap_ || pointerDown_ || pointerUp_ || !keysDown_.empty() || !buttonsDown_.empty() ||
               focusMove_.has_value() || confirm_ || confirmOrTap_ || pause_;
    }
    /// The key's press this frame was answered (a panel closed by Back): later readers no longer see it.
    void consumeKey(std::string_view name) { keysDown_.erase(canonicalKey(name)); }
    /// For a text field that has the keyboard: hands over the keys that went down this frame and takes
    /// back what they would have done (a tap from Space, Enter's confirm, P's pause, a focus move), so
    /// nothing else in the frame sees them.
    std::vector<std::string> takeKeysDown();

    /// True for a name `keyDown` documents (any case, aliases included): what a script may press.
    static bool isKeyName(std::string_view name);
    /// Lower case, with "back", "esc" and "ac back" as names for "escape" and "enter" for "return".
    static std::string canonicalKey(std::string_view name);

  private:
    bool playerHeld_ = false;
    bool replayTap_ = false;
    bool pointerDown_ = false;
    bool pointerUp_ = false;
    bool pointerHeld_ = false;
    bool pointerOnScreen_ = true;
    Vec2 pointerPosition_{540, 960};
    std::unordered_set<std::string> keysDown_;
    std::unordered_set<int> buttonsDown_;
    std::optional<FocusMove> focusMove_;
    bool confirm_ = false;
    bool confirmOrTap_ = false;
    bool pause_ = false;
    bool gamepadLost_ = false;
};

}  // namespace engine
