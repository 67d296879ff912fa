/*
 * Plays animation controllers on scene objects. The system loads and owns the controllers by path
 * and, once a frame, steps the active animators. An animator first advances its layers, firing
 * events and then taking at most one transition in each, and only afterwards writes the poses, so
 * what is written belongs to the states the frame ended in. Event handlers may destroy the
 * animator, swap its controller or jump to another state in the middle of this; a weak self
 * reference, `generation_` and the layers' `entries` counters detect that. Between frames, place()
 * hands out poses moved ahead in time without changing playback.
 */
#include "engine/animation.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/file_cache.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/templates.hpp"

namespace engine {

// ---- AnimationSystem ----

const AnimatorController* AnimationSystem::controller(std::string_view path) {
    // Answers for failed loads too: their slot holds null, so a caller must check the pointer.
    if (auto it = controllers_.find(path); it != controllers_.end()) return it->second.get();
    // A miss is cached as well, so a broken file reports once.
    std::unique_ptr<AnimatorController>& slot = controllers_[std::string(path)];
    const std::optional<std::filesystem::path> file = engine_.resources().file(std::string(path) + ".json");
    if (!file) return nullptr;
    // Every engine of the process shares the parsed text (the campaign check makes one per level).
    std::string why;
    const std::shared_ptr<const nlohmann::json> json = jsonOncePerVersion(*file, why);
    // Null means the file gave no JSON value to look at; a discarded value, tested next, means the
    // text was there but did not parse.
    if (!json) {
        log().error("resource '" + std::string(path) + "' not found (" + file->string() + ")");
        return nullptr;
    }
    if (json->is_discarded()) {
        log().error(std::string(path) + ": the animation controller is not valid JSON");
        return nullptr;
    }
    // The map keeps ownership and animators hold plain pointers. Entries are not removed when an
    // animator changes controller, so its old data stays readable.
    slot = AnimatorController::parse(*json, std::string(path), sprites(engine_));
    return slot.get();
}

void AnimationSystem::remove(Animator* animator) {
    auto it = std::find(animators_.begin(), animators_.end(), animator);
    if (it == animators_.end()) return;
    // During the pass the entry is only blanked, because erasing would shift later animators under
    // the running index and skip one; afterUpdate() sweeps the blanks out at its end.
    if (evaluating_)
        *it = nullptr;
    else
        animators_.erase(it);
}

void AnimationSystem::afterUpdate() {
    const float seconds = engine_.time().deltaTime();
    if (seconds <= 0) return;
    evaluating_ = true;
    // Animators made by an event handler during this pass start next frame.
    const size_t count = animators_.size();
    // Goes by index, not iterator, since an event handler can add an animator and make the vector
    // reallocate.
    for (size_t i = 0; i < count; ++i) {
        Animator* animator = animators_[i];
        if (animator && animator->isActiveAndEnabled()) animator->evaluate(seconds);
    }
    evaluating_ = false;
    std::erase(animators_, nullptr);
}

// Shows where animators would be `sinceFrame` seconds after the last game frame; their playback
// times stay as they are and no events fire.
void AnimationSystem::place(DrawnMotion& motion, float sinceFrame) {
    if (sinceFrame <= 0) return;
    for (const Animator* animator : animators_)
        if (animator && animator->isActiveAndEnabled()) animator->place(motion, sinceFrame);
}

AnimationSystem& animationSystem(Engine& engine) {
    if (auto* existing = engine.system<AnimationSystem>()) return *existing;
    return engine.addSystem(std::make_unique<AnimationSystem>(engine));
}

// ---- Animator: set-up ----

void Animator::awake() {
    animationSystem(engine()).add(this);
}

void Animator::onEnable() {
    // Like a freshly made animator: switched back on, it plays from the default states again.
    if (enabledBefore_) restart();
    // The first enabling skips the restart, so a play() or a parameter set before it is not
    // undone.
    enabledBefore_ = true;
}

void Animator::onDestroy() {
    // Asks the engine directly, because animationSystem() would create a system just to remove
    // something from it.
    if (auto* system = engine().system<AnimationSystem>()) system->remove(this);
}

bool Animator::setController(std::string_view path) {
    // Raised before anything is cleared, so an evaluate() or fireEvents() further up the call
    // stack sees that its layers are gone and stops.
    ++generation_;
    controllerPath_ = std::string(path);
    controller_ = nullptr;
    layers_.clear();
    values_.clear();
    bound_.clear();
    reported_.reset();
    // An empty path is a valid way to take the controller off, and counts as success.
    if (path.empty()) return true;
    controller_ = animationSystem(engine()).controller(path);
    if (!controller_) {
        log().error(object().path() + ": animation controller '" + controllerPath_ + "' not loaded");
        return false;
    }
    // `bound_` turns the controller's target numbers into bindings kept by path. `bindings_`
    // itself survives a swap, so an object that both controllers animate keeps its first recorded
    // base pose instead of taking a half-played one as its base.
    for (const std::string& target : controller_->targets()) bound_.push_back(&bindings_[target]);
    restart();
    return true;
}

void Animator::restart() {
    if (!controller_) return;
    values_.clear();
    // Only bools take their default; triggers start unset whatever the data says.
    for (const AnimParameter& p : controller_->parameters())
        values_.push_back(p.kind == AnimParameter::Kind::Bool && p.defaultValue);
    // Layers that already exist keep their `entries` count, and enter() raises it, so a restart
    // from within an event handler is noticed as a jump.
    layers_.resize(controller_->layers().size());
    for (size_t i = 0; i < layers_.size(); ++i)
        enter(static_cast<int>(i), controller_->layers()[i].defaultState);
}

void Animator::enter(int layer, int state) {
    LayerPlayback& p = layers_[static_cast<size_t>(layer)];
    p.state = state;
    p.time = 0;
    // A fresh state also fires events placed at exactly time 0, which the step's open lower bound
    // would miss.
    p.fresh = true;
    // The next applyPose() then returns the properties this state does not animate to their base
    // values.
    p.defaultsPending = true;
    ++p.entries;
}

std::string Animator::where() const {
    return (controllerPath_.empty() ? std::string("animator") : controllerPath_) + " (animator on " +
           object().path() + ")";
}

void Animator::reportOnce(const std::string& key, const std::string& message) const {
    if (reported_.first(key)) log().error(where() + ": " + message);
}

// ---- Animator: parameters and queries ----

int Animator::parameter(std::string_view name, AnimParameter::Kind kind) const {
    if (!controller_) {
        reportOnce("no controller", "no animation controller to hold parameter '" + std::string(name) + "'");
        return -1;
    }
    const int index = controller_->findParameter(name);
    if (index < 0) {
        reportOnce("parameter " + std::string(name), "no parameter '" + std::string(name) + "'");
        return -1;
    }
    if (controller_->parameters()[static_cast<size_t>(index)].kind != kind) {
        reportOnce(
            "kind " + std::string(name),
            "parameter '" + std::string(name) + "' is " +
                (kind == AnimParameter::Kind::Bool ? "a trigger, not a bool" : "a bool, not a trigger"));
        return -1;
    }
    return index;
}

void Animator::setBool(std::string_view name, bool value) {
    const int i = parameter(name, AnimParameter::Kind::Bool);
    if (i >= 0) values_[static_cast<size_t>(i)] = value;
}

bool Animator::getBool(std::string_view name) const {
    const int i = parameter(name, AnimParameter::Kind::Bool);
    return i >= 0 && values_[static_cast<size_t>(i)];
}

void Animator::setTrigger(std::string_view name) {
    const int i = parameter(name, AnimParameter::Kind::Trigger);
    // Stays set until a transition that requires it is taken, resetTrigger() clears it or the
    // animator restarts, so it can wait over many frames.
    if (i >= 0) values_[static_cast<size_t>(i)] = true;
}

void Animator::resetTrigger(std::string_view name) {
    const int i = parameter(name, AnimParameter::Kind::Trigger);
    if (i >= 0) values_[static_cast<size_t>(i)] = false;
}

void Animator::setSpeed(float speed) {
    // Written as a negated comparison so that NaN is caught as well; a bad speed becomes 0, which
    // halts playback.
    if (!(speed >= 0) || !std::isfinite(speed)) {
        log().error(where() + ": playback speed must be a number of at least 0, got " +
                    std::to_string(speed));
        speed = 0;
    }
    speed_ = speed;
}

void Animator::play(std::string_view state, int layer) {
    if (!controller_) {
        reportOnce("no controller", "no animation controller to play '" + std::string(state) + "'");
        return;
    }
    if (layer < 0 || layer >= layerCount()) {
        log().error(where() + ": no layer " + std::to_string(layer) + " to play '" + std::string(state) +
                    "'");
        return;
    }
    const int index = controller_->layers()[static_cast<size_t>(layer)].findState(state);
    if (index < 0) {
        reportOnce("state " + std::string(state), "no state '" + std::string(state) + "' to play");
        return;
    }
    // There is no test for the current state, so playing it again starts it over from time 0.
    enter(layer, index);
}

const std::string& Animator::currentStateName(int layer) const {
    static const std::string none;
    if (layer < 0 || layer >= layerCount() || layers_[static_cast<size_t>(layer)].state < 0) return none;
    const auto& playback = layers_[static_cast<size_t>(layer)];
    return controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(playback.state)].name;
}

const std::string& Animator::currentStateTag(int layer) const {
    static const std::string none;
    if (layer < 0 || layer >= layerCount() || layers_[static_cast<size_t>(layer)].state < 0) return none;
    const auto& playback = layers_[static_cast<size_t>(layer)];
    return controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(playback.state)].tag;
}

float Animator::normalizedTime(int layer) const {
    if (layer < 0 || layer >= layerCount() || layers_[static_cast<size_t>(layer)].state < 0) return 0;
    const auto& playback = layers_[static_cast<size_t>(layer)];
    const AnimState& state =
        controller_->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(playback.state)];
    // Not wrapped for loops: 5 seconds into a looping state of length 2 gives 2.5. A state without
    // length counts as finished at once, so exit times up to 1 are met.
    return state.length > 0 ? static_cast<float>(playback.time / state.length) : 1.0f;
}

void Animator::describe(nlohmann::json& node) const {
    node["state"] = currentStateName(0);
}

// ---- Animator: evaluation ----

void Animator::evaluate(float gameSeconds) {
    if (!controller_ || gameSeconds <= 0) return;
    // A handler can destroy this animator, so the reference must be tested before any member is
    // read again.
    const Ref<Animator> self(this);
    const uint64_t generation = generation_;
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (!stepLayer(i, gameSeconds * speed_)) return;
        // An event handler may have destroyed this animator or swapped its controller.
        if (!self || generation_ != generation) return;
    }
    // Poses come after the stepping of the layers, in layer order; where two layers write the same
    // property, the later one wins.
    for (size_t i = 0; i < layers_.size(); ++i) applyPose(i);
}

bool Animator::stepLayer(size_t layer, float seconds) {
    LayerPlayback& p = layers_[layer];
    if (p.state < 0) return true;
    const AnimLayer& data = controller_->layers()[layer];
    const AnimState& state = data.states[static_cast<size_t>(p.state)];
    const double from = p.time;
    const bool includeFrom = p.fresh;
    // Time keeps growing past the end of the state; trackTime() wraps or clamps it when the pose
    // is read, and exit times need the unwrapped value.
    p.time += static_cast<double>(seconds) * state.speed;
    p.fresh = false;
    const uint64_t entries = p.entries;
    // Events go before transitions, so a trigger set by a handler can already change the state in
    // this frame.
    if (!fireEvents(layer, state, from, p.time, includeFrom)) return false;
    // A handler that jumped to another state made this frame's change already.
    if (layers_[layer].entries != entries) return true;
    // The first transition that fires wins, so the order in the controller is the priority, and a
    // layer changes state at most once per step this way.
    for (const AnimTransition& t : data.transitions) {
        if (!transitionFires(t, layer)) continue;
        // Taking the transition uses up the triggers it names, so layers stepped after this one no
        // longer see them. Bools keep their values.
        for (const AnimCondition& c : t.conditions)
            if (controller_->parameters()[static_cast<size_t>(c.parameter)].kind ==
                AnimParameter::Kind::Trigger)
                values_[static_cast<size_t>(c.parameter)] = false;
        enter(static_cast<int>(layer), t.to);
        break;
    }
    return true;
}

bool Animator::fireEvents(size_t layer, const AnimState& state, double from, double to, bool includeFrom) {
    if (state.events.empty() || to < from) return true;
    // The span is open at `from` and closed at `to`: an event at 0.1 fires in the step from 0.08
    // to 0.1 and not again in the step from 0.1 to 0.12.
    auto passed = [&](double at) { return (at > from || (includeFrom && at == from)) && at <= to; };
    // Gathered before anything is sent, since a handler may change the playback that the times
    // come from.
    std::vector<const std::string*> due;
    if (state.loop && state.length > 0) {
        // Each pass over the loop fires its events again; a frame spanning many passes is capped.
        constexpr double kMaxPasses = 64;
        const double first = std::floor(from / state.length);
        const double last = std::min(std::floor(to / state.length), first + kMaxPasses);
        // With length 1, a step from 0.9 to 2.1 and an event at 0.2, passes 0 to 2 offer 0.2, 1.2
        // and 2.2; only 1.2 lies in the span, so the event fires once.
        for (double pass = first; pass <= last; ++pass)
            for (const AnimEvent& e : state.events)
                if (passed(pass * state.length + e.time)) due.push_back(&e.action);
    } else {
        for (const AnimEvent& e : state.events)
            if (passed(e.time)) due.push_back(&e.action);
    }
    const Ref<Animator> self(this);
    const uint64_t generation = generation_;
    const uint64_t entries = layers_[layer].entries;
    for (const std::string* action : due) {
        // The controller data outlives any swap, so `action` stays valid across the call.
        if (!object().sendMessage(*action))
            reportOnce("event " + *action,
                       "no component of " + object().path() + " has the event's action '" + *action + "'");
        // False tells the callers to leave without touching the layers again. A mere change of
        // state drops the old state's remaining events but lets the other layers go on.
        if (!self || generation_ != generation) return false;
        if (layers_[layer].entries != entries) break;
    }
    return true;
}

bool Animator::transitionFires(const AnimTransition& t, size_t layer) const {
    const LayerPlayback& p = layers_[layer];
    if (t.from == AnimTransition::kAny) {
        // A transition from any state would otherwise re-enter its own target every frame while
        // its conditions hold, and keep it at time 0.
        if (t.to == p.state && !t.toSelf) return false;
    } else if (t.from != p.state) {
        return false;
    }
    // A little slack, so summed frame times that land a hair short of the mark still count.
    constexpr float kSlack = 1e-5f;
    // The time is unwrapped, so in a looping state an exit time of 0.75 stays met from then on,
    // not just near the end of each pass.
    if (t.exitTime && normalizedTime(static_cast<int>(layer)) + kSlack < *t.exitTime) return false;
    // The conditions must hold together; with none, the exit time alone decides, and with neither
    // the transition fires at the first step.
    for (const AnimCondition& c : t.conditions) {
        const bool value = values_[static_cast<size_t>(c.parameter)] != 0;
        if (value != c.equals) return false;
    }
    return true;
}

void Animator::applyPose(size_t layer) {
    LayerPlayback& p = layers_[layer];
    if (p.state < 0) return;
    const AnimLayer& data = controller_->layers()[layer];
    const AnimState& state = data.states[static_cast<size_t>(p.state)];
    // Done once per entry: what other states of the layer moved and this one leaves alone goes
    // back to its base, and later frames do not write it again.
    if (p.defaultsPending) {
        p.defaultsPending = false;
        for (const auto& [target, property] : data.animated)
            if (!state.animates(target, property)) write(target, property, nullptr, 0);
    }
    const float local = static_cast<float>(trackTime(state, p.time));
    for (const AnimTrack& track : state.tracks) write(track.target, track.property, &track, local);
}

// For length 1, a time of 2.5 reads the tracks at 0.5 in a looping state and at 1 in one that
// holds its last pose.
double Animator::trackTime(const AnimState& state, double time) {
    if (state.loop && state.length > 0) return std::fmod(time, static_cast<double>(state.length));
    return std::min(time, static_cast<double>(state.length));
}

void Animator::place(DrawnMotion& motion, float gameSeconds) const {
    if (!controller_) return;
    for (size_t i = 0; i < layers_.size(); ++i) {
        const LayerPlayback& p = layers_[i];
        if (p.state < 0) continue;
        const AnimState& state = controller_->layers()[i].states[static_cast<size_t>(p.state)];
        const float now = static_cast<float>(trackTime(state, p.time));
        const float drawn = static_cast<float>(
            trackTime(state, p.time + static_cast<double>(gameSeconds) * speed_ * state.speed));
        // A finished state that does not loop, or a speed of 0, gives equal times, so there is no
        // motion to draw.
        if (drawn == now) continue;
        for (const AnimTrack& track : state.tracks) {
            // Only objects this animator has posed; a track's target it never reached has nothing to draw.
            const SceneObject* o = bound_[static_cast<size_t>(track.target)]->object.get();
            if (!o) continue;
            const Binding& b = *bound_[static_cast<size_t>(track.target)];
            switch (track.property) {
                case AnimProperty::Scale:
                    motion.drawLocalScale(*o, track.valueAt(now), track.valueAt(drawn));
                    break;
                case AnimProperty::Rotation:
                    // Rotation tracks carry the angle about Z in the x component.
                    motion.drawLocalRotation(*o, Quat::fromEulerZ(track.valueAt(now).x),
                                             Quat::fromEulerZ(track.valueAt(drawn).x));
                    break;
                case AnimProperty::Offset:
                    // Offsets add to the recorded base position, the same sum write() makes, so
                    // the drawn motion starts from the pose the game frame left.
                    motion.drawLocalPosition(*o, b.position + track.valueAt(now),
                                             b.position + track.valueAt(drawn));
                    break;
                case AnimProperty::Sprite:
                    break;  // a picture changes at its key, in a game frame
            }
        }
    }
}

SceneObject* Animator::bind(int target) {
    Binding& b = *bound_[static_cast<size_t>(target)];
    // The reference turns null when the object is destroyed, and the path is then looked up again.
    if (SceneObject* o = b.object.get()) return o;
    const std::string& path = controller_->targets()[static_cast<size_t>(target)];
    // An empty target path means the animator's own object.
    SceneObject* o = path.empty() ? &object() : object().find(path);
    if (!o) {
        reportOnce("target " + path, "no object '" + path + "' under " + object().path() + " to animate");
        return nullptr;
    }
    // A new object (the first, or one made after the last was destroyed): its current pose is the base.
    b = Binding{};
    // Filled in place, because `bound_` points at this entry. The reset also clears
    // `spriteRecorded`, so a new object's own sprite is recorded afresh.
    b.object = o;
    b.scale = o->transform().localScale();
    b.rotation = o->transform().localRotation();
    b.position = o->transform().localPosition();
    return o;
}

// A null track asks for the base value; this is how applyPose() undoes what an earlier state
// animated.
void Animator::write(int target, AnimProperty property, const AnimTrack* track, float seconds) {
    SceneObject* o = bind(target);
    if (!o) return;
    Binding& b = *bound_[static_cast<size_t>(target)];
    Transform& t = o->transform();
    // Only real changes touch the transform, so systems that watch versions skip still objects.
    switch (property) {
        case AnimProperty::Scale: {
            const Vec3 v = track ? track->valueAt(seconds) : b.scale;
            if (t.localScale() != v) t.setLocalScale(v);
            break;
        }
        case AnimProperty::Rotation: {
            const Quat q = track ? Quat::fromEulerZ(track->valueAt(seconds).x) : b.rotation;
            // Compared in normalized form, so a difference in the quaternion's length alone does
            // not count as a change.
            if (t.localRotation() != q.normalized()) t.setLocalRotation(q);
            break;
        }
        case AnimProperty::Offset: {
            const Vec3 v = b.position + (track ? track->valueAt(seconds) : Vec3{});
            if (t.localPosition() != v) t.setLocalPosition(v);
            break;
        }
        case AnimProperty::Sprite: {
            auto* renderer = o->getComponent<SpriteRenderer>();
            if (!renderer) {
                reportOnce("renderer " + o->path(), o->path() + " has no SpriteRenderer for a sprite track");
                return;
            }
            // The base sprite is recorded just before the first sprite write, not in bind(), so
            // objects without a sprite track need no renderer.
            if (!b.spriteRecorded) {
                b.spriteRecorded = true;
                b.sprite = renderer->sprite();
            }
            const Sprite* sprite = track ? track->spriteAt(seconds) : b.sprite;
            // Keeps the current picture. Without a track a null sprite is a valid base, and is
            // written back.
            if (track && !sprite) return;  // a key whose sprite was not found (reported at load)
            if (renderer->sprite() != sprite) renderer->setSprite(sprite);
            break;
        }
    }
}

// ---- Templates ----

void registerAnimationComponents(ComponentRegistry& registry) {
    registry.add<Animator>("Animator", [](Animator& animator, const FieldReader& fields) {
        const std::string path = fields.string("controller");
        if (!path.empty()) {
            // Tried here first so that a failure is reported through the template's reader;
            // setController() then gets the cached controller.
            if (animationSystem(fields.engine()).controller(path))
                animator.setController(path);
            else
                fields.error("animation controller '" + path + "' not loaded");
        }
        if (fields.has("speed")) {
            const float speed = fields.number("speed", animator.speed(), Quantity::Speed);
            // Negative numbers and NaN are reported with the field's name, and the animator keeps
            // the speed it had.
            if (speed >= 0)
                animator.setSpeed(speed);
            else
                fields.error("field 'speed' must be at least 0");
        }
    });
}

}  // namespace engine
