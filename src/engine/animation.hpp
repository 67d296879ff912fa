#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animator_controller.hpp"
#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/object.hpp"

namespace engine {

class Animator;
class ComponentRegistry;

/// Loads animation controllers (cached per resource path, misses too) and evaluates every active animator
/// once per frame after the every-frame calls, by that frame's game time. Lives in the Engine as a system.
class AnimationSystem : public EngineSystem {
  public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}

    /// The controller at the resource path ("Animations/Player"), parsed on first use; nullptr when it is
    /// missing or not a JSON object (logged once per path).
    const AnimatorController* controller(std::string_view path);

    void afterUpdate() override;
    /// Every active animator's tracks drawn as they stand at the present moment.
    void place(DrawnMotion& motion, float sinceFrame) override;

    // Used by Animator.
    void add(Animator* animator) { animators_.push_back(animator); }
    void remove(Animator* animator);

  private:
    Engine& engine_;
    std::map<std::string, std::unique_ptr<AnimatorController>, std::less<>> controllers_;
    std::vector<Animator*> animators_;  // in creation order; null once removed during an evaluation
    bool evaluating_ = false;
};

/// The animation system of `engine`, created on first use.
AnimationSystem& animationSystem(Engine& engine);

/// Plays an animation controller on its object: one current state per layer, driven by bool and trigger
/// parameters, with tracks that move, turn, scale and re-sprite the object and its descendants, and events
/// that call actions on its object. Evaluated once per frame after Update in game time (nothing moves at time
/// scale 0), so a parameter set during Update shows in the next frame's Update.
///
/// Each layer, each frame: the state's time advances by deltaTime x speed() x the state's speed; events
/// passed fire; then the first transition whose conditions hold (and whose exit time has been reached)
/// switches to its target at once, from time 0, consuming the triggers it tested; then tracks are applied. On
/// entering a state, properties the layer animates elsewhere but this state does not go back to their
/// recorded values. Turning the animator's object off and on again restarts the default states with default
/// parameters.
class Animator final : public Component {
  public:
    /// Uses the controller at a resource path ("Animations/Player"); starts every layer's default state with
    /// default parameters. False (and an error line) when it cannot be loaded; "" leaves no controller.
    bool setController(std::string_view path);
    /// The controller played, or nullptr.
    const AnimatorController* controller() const { return controller_; }

    /// Jumps to `state` of `layer` now, from its start. An unknown state is logged and ignored.
    void play(std::string_view state, int layer = 0);

    /// Parameters by name; unknown names and the wrong kind are logged (once per name) and ignored.
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    /// Sets a trigger; it stays set until a transition that tests it fires, or resetTrigger.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);

    /// Playback speed multiplier (1 is normal, 0 holds the pose); negative values are logged and read as 0.
    float speed() const { return speed_; }
    void setSpeed(float speed);

    /// The current state of `layer`; "" without a controller or for a layer out of range.
    const std::string& currentStateName(int layer = 0) const;
    const std::string& currentStateTag(int layer = 0) const;
    bool isName(std::string_view name, int layer = 0) const { return currentStateName(layer) == name; }
    bool isTag(std::string_view tag, int layer = 0) const { return currentStateTag(layer) == tag; }
    /// Time in the current state as a fraction of its length (1 = played once; loops keep counting).
    /// A state of length 0 reads 1.
    float normalizedTime(int layer = 0) const;
    int layerCount() const { return static_cast<int>(layers_.size()); }

    /// One frame of `gameSeconds`; called by the AnimationSystem, not by game code.
    void evaluate(float gameSeconds);
    /// The drawn pose `gameSeconds` past this frame's: each layer's tracks read that much further on in the
    /// current state (events, transitions and sprite keys wait for the next frame), on the objects that
    /// still stand as this frame posed them. Called by the AnimationSystem; only drawing reads it.
    void place(DrawnMotion& motion, float gameSeconds) const;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;
    void describe(nlohmann::json& node) const override;

  private:
    struct LayerPlayback {
        int state = -1;
        double time = 0;              // seconds of state time since entry
        bool fresh = true;            // entered and not yet advanced: an event at time 0 is still ahead
        bool defaultsPending = true;  // recorded values to restore for what this state leaves alone
        uint64_t entries = 0;         // counts entries, so a handler's play() is noticed
    };
    // A track target and what it looked like when the animator first touched it.
    struct Binding {
        Ref<SceneObject> object;
        Vec3 scale;
        Quat rotation;
        Vec3 position;
        bool spriteRecorded = false;
        const Sprite* sprite = nullptr;
    };

    void restart();
    void enter(int layer, int state);
    bool stepLayer(size_t layer, float seconds);
    bool fireEvents(size_t layer, const AnimState& state, double from, double to, bool includeFrom);
    bool transitionFires(const AnimTransition& t, size_t layer) const;
    void applyPose(size_t layer);
    /// Where in its tracks a state stands `time` seconds after entry (a loop wraps, the end holds).
    static double trackTime(const AnimState& state, double time);
    SceneObject* bind(int target);
    void write(int target, AnimProperty property, const AnimTrack* track, float seconds);
    int parameter(std::string_view name, AnimParameter::Kind kind) const;
    void reportOnce(const std::string& key, const std::string& message) const;
    std::string where() const;

    const AnimatorController* controller_ = nullptr;
    std::string controllerPath_;
    std::vector<LayerPlayback> layers_;
    std::vector<char> values_;                              // per parameter: bool value, or trigger set
    std::map<std::string, Binding, std::less<>> bindings_;  // by target path; kept across controllers
    std::vector<Binding*> bound_;                           // per target of the controller
    float speed_ = 1;
    uint64_t generation_ = 0;  // bumped by setController, so evaluation notices a swap from a handler
    bool enabledBefore_ = false;
    mutable LogOnce reported_;
};

/// Registers the template type "Animator" {"controller": "Animations/Player", "speed": 1}.
void registerAnimationComponents(ComponentRegistry& registry);

}  // namespace engine
