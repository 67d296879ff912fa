/*
 * Runs a button's press: it checks the state, records the selection, tells the press observer and
 * then calls the listeners. The event system holding the selection is made on first use.
 */
#include "engine/ui/button.hpp"

#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

EventSystem& eventSystem(Engine& engine) {
    if (EventSystem* existing = engine.system<EventSystem>()) return *existing;
    return engine.addSystem(std::make_unique<EventSystem>());
}

// The listener holds a Ref, so a target that is gone by the time of the press is skipped.
void Button::addActionListener(SceneObject* target, std::string action) {
    Ref<SceneObject> ref(target);
    listeners_.push_back([ref, action] {
        SceneObject* object = ref.get();
        if (!object) return;
        if (!object->sendMessage(action))
            log().error("button: " + object->path() + " has no operation named '" + action + "'");
    });
}

bool Button::press() {
    if (!isActiveAndEnabled() || !interactable) return false;
    EventSystem& events = eventSystem(engine());
    // Selection and notice come first, because a listener may destroy this button.
    events.setSelected(&object());
    events.notifyPress(object());
    // Copy: a listener may change the listeners or destroy this button.
    auto listeners = listeners_;
    for (auto& listener : listeners) listener();
    return true;
}

void Button::setDefaultFocus() {
    ui(engine()).focus().addDefault(this);
}

void Button::setTargetGraphic(SceneObject* target) {
    target_ = target;
    // Tells "no target set", which falls back to the own Image, from "target gone", which gives
    // nullptr.
    targetSet_ = target != nullptr;
}

Image* Button::targetGraphic() const {
    if (!targetSet_) return object().getComponent<Image>();
    SceneObject* target = target_.get();
    return target ? target->getComponent<Image>() : nullptr;
}

}  // namespace engine
