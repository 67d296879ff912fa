#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/vec.hpp"

namespace engine {

class SpriteLibrary;
struct Sprite;

/// A parameter transitions test: a bool with a default, or a trigger (set until a transition consumes it).
struct AnimParameter {
    enum class Kind { Bool, Trigger };
    std::string name;
    Kind kind = Kind::Bool;
    bool defaultValue = false;
};

/// What a track drives on its target object.
enum class AnimProperty {
    Scale,     // local scale, absolute
    Rotation,  // local rotation about z, degrees
    Offset,    // added to the local position the target had when the animator first touched it
    Sprite,    // the target's SpriteRenderer sprite (keys step, no blending)
};

/// Keys of one property of one target, in seconds of state time, ascending. Values are held before the
/// first key and after the last.
struct AnimTrack {
    int target = 0;  // index into AnimatorController::targets
    AnimProperty property = AnimProperty::Scale;
    std::vector<float> times;
    std::vector<Vec3> values;            // scale and offset; rotation degrees in x
    std::vector<const Sprite*> sprites;  // sprite keys (nullptr for a sprite that was not found)

    /// The linearly interpolated value at `seconds` (scale, rotation, offset).
    Vec3 valueAt(float seconds) const;
    /// The sprite of the last key at or before `seconds` (the first key before it).
    const Sprite* spriteAt(float seconds) const;
};

/// An action sent to the animator's object when playback passes `time` seconds of state time.
struct AnimEvent {
    float time = 0;
    std::string action;
};

struct AnimState {
    std::string name;
    std::string tag;
    float length = 0;  // seconds at speed 1
    bool loop = false;
    float speed = 1;  // multiplies the animator's playback speed
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;  // by time

    bool animates(int target, AnimProperty property) const;
};

struct AnimCondition {
    int parameter = 0;  // index into AnimatorController::parameters
    bool equals = true;
};

struct AnimTransition {
    static constexpr int kAny = -1;
    int from = kAny;  // a state index, or kAny
    int to = 0;
    std::vector<AnimCondition> conditions;
    /// Normalized state time (1 = one length played) the transition waits for.
    std::optional<float> exitTime;
    /// Whether an "Any" transition may restart the state it leads to while that state plays.
    bool toSelf = false;
};

struct AnimLayer {
    std::string name;
    int defaultState = 0;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;  // "Any" transitions first, then in file order
    /// Every (target, property) some state of this layer animates.
    std::vector<std::pair<int, AnimProperty>> animated;

    /// The index of the state named `name`, or -1.
    int findState(std::string_view name) const;
};

/// An animation controller read from JSON (format below). Immutable once parsed; owned by the
/// AnimationSystem's cache, so pointers stay valid for the engine's lifetime.
///
///     {"parameters": [{"name": "Jump", "type": "trigger"}, {"name": "Grounded", "type": "bool", "default":
///     true}],
///      "layers": [{"name": "Base", "default": "Run",
///        "states": [{"name": "Run", "tag": "Ground", "length": 0.5, "loop": true, "speed": 1,
///                    "tracks": [{"target": "Body", "property": "scale", "keys": [[0, 1, 1], [0.25, 1.1,
///                    0.9]]}], "events": [[0.25, "Step"]]}],
///        "transitions": [{"from": "Any", "to": "Jump", "conditions": [{"param": "Jump"}]},
///                        {"from": "Jump", "to": "Run", "exitTime": 1,
///                         "conditions": [{"param": "Grounded", "equals": true}]}]}]}
class AnimatorController {
  public:
    /// Reads `json`; each broken part is dropped with an error line that starts with `path`. Sprite keys are
    /// looked up in `sprites`. Returns nullptr only when `json` is not an object.
    static std::unique_ptr<AnimatorController> parse(const nlohmann::json& json, std::string path,
                                                     SpriteLibrary& sprites);

    const std::string& path() const { return path_; }
    const std::vector<AnimParameter>& parameters() const { return parameters_; }
    const std::vector<AnimLayer>& layers() const { return layers_; }
    /// Track targets as paths from the animator's object ("" is the object itself).
    const std::vector<std::string>& targets() const { return targets_; }

    /// The index of the parameter named `name`, or -1.
    int findParameter(std::string_view name) const;

  private:
    friend class AnimatorControllerReader;
    std::string path_;
    std::vector<AnimParameter> parameters_;
    std::vector<AnimLayer> layers_;
    std::vector<std::string> targets_;
};

}  // namespace engine
