/*
 * Turns a saved on/off choice into the speed of game time, a button caption and a badge. awake
 * registers the button's action and sets the speed, start draws the state, and setOn saves,
 * applies and redraws it.
 */
#include "game/parts/assist.hpp"

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<Assist> Assist::_instance;

void Assist::awake() {
    _instance.claim(this);
    defineAction("ToggleAssist", [this] { ToggleAssist(); });
    // A scene starts at full speed; the switch takes over as it is built, before any frame runs.
    on_ = progress::assistOn(engine().settings());
    if (engine().time().timeScale() > 0)
        engine().time().setTimeScale(progress::playTimeScale(engine().settings()));
}

void Assist::start() {
    show();
}

void Assist::setOn(bool on) {
    on_ = on;
    SettingsStore& settings = engine().settings();
    // Stored before the speed is set: playTimeScale gets only the settings, so it has to find the
    // new value there.
    settings.setInt(progress::kAssist, on ? 1 : 0);
    if (engine().time().timeScale() > 0) engine().time().setTimeScale(progress::playTimeScale(settings));
    show();
}

void Assist::show() {
    if (Text* text = caption.get()) text->setText(on_ ? "Assist: on (75%)" : "Assist: off");
    if (SceneObject* shown = badge.get()) shown->setActive(on_);
}

}  // namespace engine
