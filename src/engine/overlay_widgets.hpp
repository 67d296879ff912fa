#pragma once

// Small builders for full-screen layers kept alive across scene loads (ads, leaderboard, service dialogs).

#include <functional>
#include <string>
#include <string_view>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/widgets.hpp"

namespace engine::overlay {

/// A root object with its own canvas, kept alive across scene loads.
inline SceneObject& root(Engine& engine, std::string_view name, int sortOrder) {
    SceneObject& object = engine.scene().create(std::string(name));
    object.addComponent<Canvas>().sortOrder = sortOrder;
    engine.scene().keepAlive(&object);
    return object;
}

/// A child placed by its top-left corner and size, in canvas pixels.
inline SceneObject& panel(SceneObject& parent, std::string_view name, Rect at) {
    SceneObject& object = parent.scene().create(std::string(name), &parent);
    object.addComponent<RectTransform>().placeTopLeft(at);
    return object;
}

/// A plain colour rectangle that takes presses (so nothing under it is pressed).
inline SceneObject& block(SceneObject& parent, std::string_view name, Rect at, Color color) {
    SceneObject& object = panel(parent, name, at);
    object.addComponent<Image>().color = color;
    return object;
}

inline Text& label(SceneObject& parent, std::string_view name, Rect at, std::string text, float size,
                   Color color = {1, 1, 1, 1}) {
    SceneObject& object = panel(parent, name, at);
    Text& t = object.addComponent<Text>();
    t.setText(std::move(text));
    t.fontSize = size;
    t.color = color;
    t.horizontal = HorizontalAlign::Center;
    t.vertical = VerticalAlign::Middle;
    return t;
}

inline Button& button(SceneObject& parent, std::string_view name, Rect at, std::string text, Color color,
                      std::function<void()> onPress) {
    SceneObject& object = block(parent, name, at, color);
    label(object, "Text", {0, 0, at.w, at.h}, std::move(text), at.h * 0.45f);
    Button& b = object.addComponent<Button>();
    b.addListener(std::move(onPress));
    return b;
}

}  // namespace engine::overlay
