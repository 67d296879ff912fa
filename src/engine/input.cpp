/*
 * Turns presses into one frame's worth of state: key and button presses are recorded by name and
 * set the action flag they stand for, the frame's code reads the flags, and endFrame clears them.
 * The pointer's position, whether it is held and the player hold last across frames. While
 * playerHeld_ is set, pressKey, pressButton and pressTap drop their input, but pointer presses
 * still register.
 */
#include "engine/input.hpp"

#include <cctype>

namespace engine {

void Input::pressPointer(Vec2 position) {
    pointerPosition_ = position;
    pointerDown_ = true;
    pointerHeld_ = true;
    pointerOnScreen_ = true;
}

void Input::pressTap() {
    if (playerHeld_) return;
    pointerDown_ = true;
    pointerOnScreen_ = false;
}

void Input::releasePointer(Vec2 position) {
    pointerPosition_ = position;
    pointerUp_ = true;
    pointerHeld_ = false;
}

void Input::pressKey(std::string_view name) {
    if (playerHeld_) return;
    const std::string key = canonicalKey(name);
    keysDown_.insert(key);
    // The key also stays in keysDown_, so keyDown sees it beside its action. Two focus keys in one
    // frame leave only the later move.
    if (key == "space") {
        pressTap();
    } else if (key == "return" || key == "keypad enter") {
        confirm_ = true;
    } else if (key == "p") {
        pause_ = true;
    } else if (key == "up") {
        focusMove_ = FocusMove::Up;
    } else if (key == "down") {
        focusMove_ = FocusMove::Down;
    } else if (key == "left") {
        focusMove_ = FocusMove::Left;
    } else if (key == "right") {
        focusMove_ = FocusMove::Right;
    } else if (key == "tab") {
        focusMove_ = FocusMove::Next;
    } else if (key == "shift+tab") {
        focusMove_ = FocusMove::Previous;
    }
}

void Input::pressButton(GamepadButton button) {
    if (playerHeld_) return;
    buttonsDown_.insert(static_cast<int>(button));
    switch (button) {
        case GamepadButton::South:
            confirmOrTap_ = true;
            break;
        case GamepadButton::East:
        case GamepadButton::Back:
            // Stored as a key, so keyDown("escape") and consumeKey treat it like the keyboard's
            // Back, and takeKeysDown hands it over too.
            keysDown_.insert("escape");
            break;
        case GamepadButton::Start:
            pause_ = true;
            break;
        case GamepadButton::DpadUp:
            focusMove_ = FocusMove::Up;
            break;
        case GamepadButton::DpadDown:
            focusMove_ = FocusMove::Down;
            break;
        case GamepadButton::DpadLeft:
            focusMove_ = FocusMove::Left;
            break;
        case GamepadButton::DpadRight:
            focusMove_ = FocusMove::Right;
            break;
        default:
            break;
    }
}

void Input::endFrame() {
    replayTap_ = false;
    pointerDown_ = false;
    pointerUp_ = false;
    pointerOnScreen_ = true;
    keysDown_.clear();
    buttonsDown_.clear();
    focusMove_.reset();
    confirm_ = false;
    confirmOrTap_ = false;
    pause_ = false;
    gamepadLost_ = false;
}

bool Input::isKeyName(std::string_view name) {
    static const std::unordered_set<std::string> kNamed = {
        "escape", "space", "return", "keypad enter", "tab", "shift+tab", "up", "down", "left", "right"};
    const std::string key = canonicalKey(name);
    if (kNamed.contains(key)) return true;
    if (key.size() == 1) return (key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9');
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'f') {
        int number = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return false;
            number = number * 10 + (c - '0');
        }
        // f12 builds 1, then 12, and passes; f13 is too high, and the check for a leading zero
        // rules out f01.
        return key[1] != '0' && number >= 1 && number <= 12;
    }
    return false;
}

std::vector<std::string> Input::takeKeysDown() {
    std::vector<std::string> keys(keysDown_.begin(), keysDown_.end());
    // With no key down, any flags set came from elsewhere, such as the d-pad, and are left alone.
    if (keys.empty()) return keys;
    keysDown_.clear();
    // Takes back only a tap without a place on the screen, as Space makes; a press still marked as
    // on screen stays.
    if (pointerDown_ && !pointerOnScreen_) {
        pointerDown_ = false;
        pointerOnScreen_ = true;
    }
    focusMove_.reset();
    confirm_ = false;
    pause_ = false;
    return keys;
}

std::string Input::canonicalKey(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    // tolower is undefined for negative char values other than EOF, hence the cast. Lowering first
    // lets ESC match the alias below and become escape.
    for (char ch : name) key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    if (key == "back" || key == "esc" || key == "ac back") key = "escape";
    if (key == "enter") key = "return";
    return key;
}

}  // namespace engine
