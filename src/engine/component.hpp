#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "engine/object.hpp"
#include "engine/sequence.hpp"

namespace engine {

class Collider;
class Engine;
class SceneObject;
class Transform;

/// A piece of behaviour on a scene object. The engine owns it and calls its hooks:
/// - `awake`: once, when the component is created (for a template copy or a built scene: once the whole
///   hierarchy and every field is in place);
/// - `onEnable` / `onDisable`: when it becomes active-and-enabled, or stops being so;
/// - `start`: once, before its first `update`, and only once its object is active;
/// - `update`: every frame; `fixedUpdate`: every physics step (0.02 s of game time);
/// - `onTriggerEnter` / `onTriggerExit`: contact start / end with another collider, after a physics step;
/// - `onDestroy`: just before the component goes away.
class Component : public Object {
  public:
    ~Component() override;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    /// The base versions do nothing and tell the scene so: a component that keeps them is not called again
    /// (an override must not call them).
    virtual void update() { hasUpdate_ = false; }
    virtual void fixedUpdate() { hasFixedUpdate_ = false; }
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onDestroy() {}
    /// Adds what a scene dump should show of this component (a label adds "text").
    virtual void describe(nlohmann::json& /*node*/) const {}

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Starts a timed sequence owned by this component; it runs at once up to its first wait.
    /// It ends silently when this object is destroyed or deactivated.
    SequenceId startSequence(Sequence sequence);
    void stopSequence(SequenceId id);
    void stopAllSequences();

    /// Names an operation so that `invoke`, buttons and animation events can call it by name.
    void defineAction(std::string name, std::function<void()> action);
    /// Runs the named operation; false when this component has none by that name.
    bool callAction(std::string_view name);
    /// Runs the named operation after `delaySeconds` of game time (stands still at time scale 0).
    void invoke(std::string_view name, float delaySeconds);
    bool hasAction(std::string_view name) const;

  private:
    friend class SceneObject;
    friend class Scene;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;      // last state reported through onEnable / onDisable
    bool hasUpdate_ = true;  // false once the base update ran: the scene drops it from its update list
    bool hasFixedUpdate_ = true;
    uint64_t order_ = 0;     // registration order in the scene: hooks run in this order
    size_t sceneIndex_ = 0;  // its place in the scene's component list (kept by the scene)
    std::unordered_map<std::string, std::function<void()>> actions_;
};

}  // namespace engine
