/*
 * Connects a component to its scene object and, through it, to the engine. Sequences and delayed
 * calls are handed to the engine's scheduler under this component's handle, while named actions
 * stay in the component's own map. object_ must be set before anything that reaches the object,
 * engine or scheduler.
 */
#include "engine/component.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}

Engine& Component::engine() const {
    return object_->scene().engine();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    object_->refreshLiveState();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy();
}

SequenceId Component::startSequence(Sequence sequence) {
    if (!isActiveAndEnabled()) {
        log().warning("sequence not started: " + object_->path() + " is inactive");
        return 0;
    }
    return engine().scheduler().start(std::move(sequence), handle());
}

void Component::stopSequence(SequenceId id) {
    engine().scheduler().stop(id);
}

void Component::stopAllSequences() {
    engine().scheduler().stopOwner(handle(), true);
}

void Component::defineAction(std::string name, std::function<void()> action) {
    // Defining a name again replaces its earlier action.
    actions_[std::move(name)] = std::move(action);
}

bool Component::callAction(std::string_view name) {
    auto it = actions_.find(std::string(name));
    if (it == actions_.end()) return false;
    // Copy: the action may redefine actions of this component.
    auto action = it->second;
    action();
    return true;
}

bool Component::hasAction(std::string_view name) const {
    return actions_.contains(std::string(name));
}

void Component::invoke(std::string_view name, float delaySeconds) {
    // Checked at the call, because the delayed callAction drops its result and an unknown name
    // would go unnoticed there.
    if (!hasAction(name)) {
        log().error("invoke: " + object_->path() + " has no operation named '" + std::string(name) + "'");
        return;
    }
    // An owned copy, as the viewed text may be gone when the delay ends. The action is looked up
    // again then, so a redefinition in the meantime takes effect.
    std::string action(name);
    engine().scheduler().callLater([this, action] { callAction(action); }, delaySeconds, handle());
}

bool leavingScene(const Object& object) {
    const auto* component = dynamic_cast<const Component*>(&object);
    return component && component->object().destroyRequested();
}

}  // namespace engine
