/*
 * Builds UI objects in the engine's current scene, from canvases and plain rectangles up to
 * captioned buttons and Back handlers. The helpers stack: textButton calls button, which calls
 * image, which calls panel, so a change in a lower one reaches all those above it. Returned
 * references let the caller adjust the result further. A click sound must be set before the
 * buttons that should play it are made.
 */
#include "scenes/ui_build.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"

namespace engine {

SceneObject& UiBuild::canvas(const std::string& name, int sortOrder) {
    SceneObject& object = engine_.scene().create(name);
    object.addComponent<Canvas>().sortOrder = sortOrder;
    return object;
}

// The rectangle is measured from the parent's top-left corner: a child at {110, 260} in a card at
// {190, 560} lands at (300, 820) while nothing is scaled.
SceneObject& UiBuild::panel(SceneObject& parent, const std::string& name, Rect at) {
    SceneObject& object = engine_.scene().create(name, &parent);
    object.addComponent<RectTransform>().placeTopLeft(at);
    return object;
}

SceneObject& UiBuild::stretched(SceneObject& parent, const std::string& name) {
    SceneObject& object = engine_.scene().create(name, &parent);
    object.addComponent<RectTransform>().stretch();
    return object;
}

Image& UiBuild::image(SceneObject& parent, const std::string& name, Rect at, const std::string& sprite,
                      Color color) {
    Image& image = panel(parent, name, at).addComponent<Image>();
    // With no sprite name the image is a plain area of its colour, as the full-screen shades use
    // it.
    if (!sprite.empty()) image.setSpriteName(sprite);
    image.color = color;
    return image;
}

Text& UiBuild::label(SceneObject& parent, const std::string& name, Rect at, const std::string& text,
                     float size, Color color, HorizontalAlign align) {
    Text& label = panel(parent, name, at).addComponent<Text>();
    label.setText(text);
    label.fontSize = size;
    label.color = color;
    label.horizontal = align;
    label.vertical = VerticalAlign::Middle;
    return label;
}

Button& UiBuild::button(SceneObject& parent, const std::string& name, Rect at, const std::string& sprite,
                        SceneObject* target, const std::string& action, Color color) {
    Image& look = image(parent, name, at, sprite, color);
    Button& button = look.object().addComponent<Button>();
    // The sound and the action are separate listeners. A null target or an empty action leaves a
    // button that at most clicks, ready for listeners added later.
    if (clickSound_) button.addActionListener(clickSound_, "TouchClick");
    if (target && !action.empty()) button.addActionListener(target, action);
    return button;
}

Button& UiBuild::textButton(SceneObject& parent, const std::string& name, Rect at, const std::string& caption,
                            SceneObject* target, const std::string& action, Color color) {
    Button& made = button(parent, name, at, "Button", target, action, color);
    // The letters scale with the button: a height of 120 gives a font size of 50.4.
    Text& text = label(made.object(), "Text", {0, 0, at.w, at.h}, caption, at.h * 0.42f);
    // The caption keeps clear of the button's rounded ends (a long one shrinks instead).
    RectTransform& rect = *text.object().getComponent<RectTransform>();
    rect.stretch();
    rect.pivot = {0.5f, 0.5f};
    // On a stretched rectangle sizeDelta is added to the parent's size, so the negative width
    // narrows the caption by the margin times the height at each end. The centred pivot keeps both
    // gaps equal.
    rect.sizeDelta = {-2 * at.h * kCaptionEndMargin, 0};
    text.bold = true;
    return made;
}

BackTarget& UiBuild::onBack(SceneObject& panel, std::function<bool()> handler) {
    BackTarget& target = panel.addComponent<BackTarget>();
    target.onBack = std::move(handler);
    return target;
}

BackTarget& UiBuild::onBack(SceneObject& panel, SceneObject* target, const std::string& action) {
    // The handler can outlive the target, so it holds a Ref and checks it on each call. The action
    // is captured by value because the caller's string may be gone by then.
    Ref<SceneObject> receiver(target);
    return onBack(panel, [receiver, action] {
        SceneObject* object = receiver.get();
        if (!object || !object->sendMessage(action))
            log().error("Back: no operation '" + action + "' to close " +
                        std::string(object ? object->path() : "a panel") + " with");
        // Back counts as handled even when the message fails, so the failure shows up only in the
        // log.
        return true;
    });
}

}  // namespace engine
