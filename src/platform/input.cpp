/*
 * Collects pointer input as one-frame flags plus a held state; endFrame clears the flags, while a
 * hold lasts until releasePointer.
 */
#include "platform/input.hpp"

#include <cctype>

namespace ad {

void Input::pressPointer(Vec2 position) {
    pointerPosition_ = position;
    pointerDown_ = true;
    pointerHeld_ = true;
    pointerOnScreen_ = true;
}

void Input::pressTap() {
    pointerDown_ = true;
    pointerOnScreen_ = false;
}

void Input::releasePointer(Vec2 position) {
    pointerPosition_ = position;
    pointerUp_ = true;
    pointerHeld_ = false;
}

void Input::endFrame() {
    pointerDown_ = false;
    pointerUp_ = false;
    pointerOnScreen_ = true;
    keysDown_.clear();
}

std::string Input::canonicalKey(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char may hold.
    for (char ch : name) key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    if (key == "back" || key == "esc") key = "escape";
    return key;
}

}  // namespace ad
