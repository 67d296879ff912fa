/*
 * Turns the JSON of an animation controller into parameters, layers, states, tracks and
 * transitions, and answers the lookups that playback makes on them. Parsing runs through one
 * reader object that fills the controller in place; names of parameters, states and targets become
 * indices into the controller's lists, so what is referred to has to be read before what refers to
 * it. A broken part is logged with its position and then dropped or left at its default, while the
 * rest still loads. The sampling functions at the top count on the checks made here, above all on
 * keys being in time order.
 */
#include "engine/animator_controller.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/content_limits.hpp"
#include "engine/json_fields.hpp"
#include "engine/json_text.hpp"
#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/sprite.hpp"

namespace engine {

// ---- Evaluation helpers ----

Vec3 AnimTrack::valueAt(float seconds) const {
    // An empty value list gives a zero-argument Vec3; a sprite track lands here, since its keys
    // fill sprites instead of values.
    if (values.empty()) return {};
    if (seconds <= times.front()) return values.front();
    if (seconds >= times.back()) return values.back();
    // The two returns above leave seconds strictly between the first and last key, so the first
    // later key has an index from 1 to the last, and i - 1 is valid. With keys at 0, 1 and 3,
    // seconds 1.5 gives i = 2, span 2 and t = 0.25. Where inner keys share a time, the last of
    // them starts the next stretch, which makes a jump.
    const auto next = std::upper_bound(times.begin(), times.end(), seconds);
    const size_t i = static_cast<size_t>(next - times.begin());
    const float span = times[i] - times[i - 1];
    const float t = span > 0 ? (seconds - times[i - 1]) / span : 1.0f;
    return lerp(values[i - 1], values[i], t);
}

// Sprites step instead of blending: each key holds until the next one's time, and the first also
// covers any time before it. With keys at 0, 0.1 and 0.2, seconds 0.15 finds the key at index 2
// and steps back to index 1. The result can be null for a key whose sprite was not found at load.
const Sprite* AnimTrack::spriteAt(float seconds) const {
    if (sprites.empty()) return nullptr;
    const auto next = std::upper_bound(times.begin(), times.end(), seconds);
    const size_t i = next == times.begin() ? 0 : static_cast<size_t>(next - times.begin()) - 1;
    return sprites[i];
}

// Compares target indices, not paths, so it only makes sense for states of the same controller. An
// index not yet in the target list matches no track.
bool AnimState::animates(int target, AnimProperty property) const {
    return std::any_of(tracks.begin(), tracks.end(),
                       [&](const AnimTrack& t) { return t.target == target && t.property == property; });
}

// Exact, case-sensitive match; the reader refuses a second state of the same name, so at most one
// can match within a layer.
int AnimLayer::findState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index is the position among the accepted parameters, which is not always the position in the
// file, because refused entries are not stored.
int AnimatorController::findParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters_.size(); ++i)
        if (parameters_[i].name == name) return static_cast<int>(i);
    return -1;
}

// ---- Reading ----

namespace {

// Finite and within ±1e6, so every float read of it is exact enough and defined.
bool isNumber(const nlohmann::json& v) {
    return jsonNumber(v).has_value();
}

const char* propertyName(AnimProperty p) {
    switch (p) {
        case AnimProperty::Scale:
            return "scale";
        case AnimProperty::Rotation:
            return "rotation";
        case AnimProperty::Offset:
            return "offset";
        case AnimProperty::Sprite:
            return "sprite";
    }
    return "?";
}

// Compares against propertyName, so each spelling stands in one place. A new property needs an
// entry in this list as well as a case there.
std::optional<AnimProperty> propertyFromName(std::string_view name) {
    for (AnimProperty p :
         {AnimProperty::Scale, AnimProperty::Rotation, AnimProperty::Offset, AnimProperty::Sprite})
        if (name == propertyName(p)) return p;
    return std::nullopt;
}

}  // namespace

// Reads one controller, reporting each broken part with where it sits in the file.
class AnimatorControllerReader {
  public:
    // Both references are kept for the reader's lifetime, so the controller and the sprite library
    // must outlive it.
    AnimatorControllerReader(AnimatorController& out, SpriteLibrary& sprites)
        : out_(out), sprites_(sprites) {}

    // Parameters come first because transition conditions look them up by name. A malformed
    // parameter list does not stop the layers from loading, though conditions that name its
    // entries are then refused; without a layer list the controller ends up with no layers.
    void read(const nlohmann::json& json) {
        if (auto it = json.find("parameters"); it != json.end()) {
            if (it->is_array()) {
                for (size_t i = 0; i < it->size(); ++i) parameter((*it)[i], "parameter " + std::to_string(i));
            } else {
                error("", "\"parameters\" must be a list");
            }
        }
        auto layers = json.find("layers");
        if (layers == json.end() || !layers->is_array()) {
            error("", "\"layers\" must be a list of layers");
            return;
        }
        for (size_t i = 0; i < layers->size(); ++i) layer((*layers)[i], i);
    }

  private:
    // An empty where drops the middle part, so an error about the whole file reads as path, then
    // message.
    void error(const std::string& where, std::string_view message) const {
        log().error(out_.path_ + ": " + (where.empty() ? "" : where + ": ") + std::string(message));
    }

    void parameter(const nlohmann::json& json, const std::string& where) {
        // The contains test has to come before the index: on a const JSON object, operator[] with
        // a missing key is undefined behaviour in nlohmann::json. The same order is used for
        // states, tracks and conditions.
        if (!json.is_object() || !json.contains("name") || !json["name"].is_string()) {
            error(where, "a parameter needs a \"name\" string");
            return;
        }
        AnimParameter p;
        p.name = json["name"].get<std::string>();
        const std::string at = "parameter '" + p.name + "'";
        // The first definition wins, and its index stays valid for conditions read later.
        if (out_.findParameter(p.name) >= 0) {
            error(at, "defined twice");
            return;
        }
        const std::string type = jsonString(json, "type", "bool");
        if (type == "trigger") {
            p.kind = AnimParameter::Kind::Trigger;
        } else if (type != "bool") {
            error(at, "\"type\" must be \"bool\" or \"trigger\"");
            return;
        }
        // A wrong default is only logged; the parameter is still added with its built-in default,
        // so conditions that test it keep working. A trigger refuses any default, even false.
        if (auto it = json.find("default"); it != json.end()) {
            if (it->is_boolean() && p.kind == AnimParameter::Kind::Bool)
                p.defaultValue = it->get<bool>();
            else
                error(at, p.kind == AnimParameter::Kind::Bool ? "\"default\" must be true or false"
                                                              : "a trigger has no default");
        }
        out_.parameters_.push_back(std::move(p));
    }

    // States are read before the default and the transitions, since both name states. A layer left
    // out takes no index: if the file's layer 1 has no usable state, its layer 2 is stored at
    // index 1.
    void layer(const nlohmann::json& json, size_t index) {
        std::string where = "layer " + std::to_string(index);
        if (!json.is_object()) {
            error(where, "a layer must be an object");
            return;
        }
        AnimLayer layer;
        layer.name = jsonString(json, "name", "Layer" + std::to_string(index));
        where = "layer '" + layer.name + "'";
        if (auto states = json.find("states"); states != json.end() && states->is_array()) {
            for (size_t i = 0; i < states->size(); ++i) state((*states)[i], i, where, layer);
        }
        // A missing or non-list "states" also ends here. Past this point the layer has at least
        // one state, which makes front() below valid.
        if (layer.states.empty()) {
            error(where, "no usable states; the layer is left out");
            return;
        }
        if (auto it = json.find("default"); it != json.end()) {
            const int found = it->is_string() ? layer.findState(it->get<std::string>()) : -1;
            if (found >= 0)
                layer.defaultState = found;
            else
                error(where, "default state " + jsonExcerpt(*it) + " is not a state of the layer; using '" +
                                 layer.states.front().name + "'");
        }
        if (auto list = json.find("transitions"); list != json.end()) {
            if (list->is_array()) {
                for (size_t i = 0; i < list->size(); ++i) transition((*list)[i], i, where, layer);
            } else {
                error(where, "\"transitions\" must be a list");
            }
        }
        // Moves transitions from any state ahead of the others and keeps the written order inside
        // both groups, which matters because the first one that can fire wins. A -> B, Any -> C, B
        // -> A becomes Any -> C, A -> B, B -> A.
        std::stable_partition(layer.transitions.begin(), layer.transitions.end(),
                              [](const AnimTransition& t) { return t.from == AnimTransition::kAny; });
        for (const AnimState& s : layer.states)
            for (const AnimTrack& t : s.tracks) {
                // Gathers each target and property pair once across the layer's states, in order
                // of first use. It is the set from which a state's untouched properties can be
                // found when they must go back to their recorded values.
                const std::pair<int, AnimProperty> key{t.target, t.property};
                if (std::find(layer.animated.begin(), layer.animated.end(), key) == layer.animated.end())
                    layer.animated.push_back(key);
            }
        out_.layers_.push_back(std::move(layer));
    }

    // Only a missing, reserved or repeated name drops the state. Any other bad field is logged and
    // keeps its default, and a bad track or event is skipped by itself, so transitions to the
    // state still resolve.
    void state(const nlohmann::json& json, size_t index, const std::string& layerWhere, AnimLayer& layer) {
        std::string where = layerWhere + ": state " + std::to_string(index);
        if (!json.is_object() || !json.contains("name") || !json["name"].is_string()) {
            error(where, "a state needs a \"name\" string");
            return;
        }
        AnimState s;
        s.name = json["name"].get<std::string>();
        where = layerWhere + ": state '" + s.name + "'";
        // A state called "Any" could not be told apart from the wildcard in a transition's "from".
        if (s.name == "Any" || layer.findState(s.name) >= 0) {
            error(where, s.name == "Any" ? "\"Any\" is reserved for transitions" : "defined twice");
            return;
        }
        if (auto it = json.find("tag"); it != json.end()) {
            if (it->is_string())
                s.tag = it->get<std::string>();
            else
                error(where, "\"tag\" must be a string");
        }
        if (auto it = json.find("loop"); it != json.end()) {
            if (it->is_boolean())
                s.loop = it->get<bool>();
            else
                error(where, "\"loop\" must be true or false");
        }
        if (auto it = json.find("speed"); it != json.end()) {
            // The type is tested before the value is read, because get<float> throws on a string
            // or an object. Zero is allowed and stops the state's own time.
            if (isNumber(*it) && it->get<float>() >= 0)
                s.speed = it->get<float>();
            else
                error(where, "\"speed\" must be a number of at least 0");
        }
        if (auto list = json.find("tracks"); list != json.end()) {
            if (list->is_array()) {
                for (size_t i = 0; i < list->size(); ++i)
                    track((*list)[i], where + ": track " + std::to_string(i), s);
            } else {
                error(where, "\"tracks\" must be a list");
            }
        }
        if (auto list = json.find("events"); list != json.end()) {
            if (list->is_array()) {
                for (const auto& e : *list) {
                    // The size test guards both element reads. One bad event is skipped alone,
                    // whereas one bad key drops its whole track.
                    if (e.is_array() && e.size() == 2 && isNumber(e[0]) && e[0].get<float>() >= 0 &&
                        e[1].is_string())
                        s.events.push_back({e[0].get<float>(), e[1].get<std::string>()});
                    else
                        error(where,
                              "an event must be [time, \"Action\"] with time >= 0, got " + jsonExcerpt(e));
                }
                // Events may be written in any order; the stable sort keeps those with equal times
                // in file order.
                std::stable_sort(s.events.begin(), s.events.end(),
                                 [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
            } else {
                error(where, "\"events\" must be a list");
            }
        }
        // Without a length the state lasts until its last key or event.
        float lastTime = 0;
        // Key times are sorted, so the last is the track's latest. Tracks ending at 0.5 and 0.8
        // with an event at 1.0 give a length of 1.0; with neither tracks nor events it is 0.
        for (const AnimTrack& t : s.tracks)
            if (!t.times.empty()) lastTime = std::max(lastTime, t.times.back());
        for (const AnimEvent& e : s.events) lastTime = std::max(lastTime, e.time);
        s.length = lastTime;
        // A valid "length" replaces the computed one even when it is shorter than the last key; an
        // invalid one leaves the computed length in place.
        if (auto it = json.find("length"); it != json.end()) {
            if (isNumber(*it) && it->get<float>() >= 0)
                s.length = it->get<float>();
            else
                error(where, "\"length\" must be a number of seconds, at least 0");
        }
        layer.states.push_back(std::move(s));
    }

    // Takes the track whole or not at all. The target path is registered only after every check
    // has passed, so a refused track leaves no unused entry in the shared target list.
    void track(const nlohmann::json& json, const std::string& where, AnimState& s) {
        if (!json.is_object()) {
            error(where, "a track must be an object");
            return;
        }
        const auto property = json.contains("property") && json["property"].is_string()
                                  ? propertyFromName(json["property"].get<std::string>())
                                  : std::nullopt;
        if (!property) {
            error(where, "\"property\" must be \"scale\", \"rotation\", \"offset\" or \"sprite\"");
            return;
        }
        std::string target;
        if (auto it = json.find("target"); it != json.end()) {
            if (!it->is_string()) {
                error(where, "\"target\" must be a path from the animator's object");
                return;
            }
            target = it->get<std::string>();
            // "." and an empty path both mean the animator's own object; folding them together
            // gives them one target index, so the duplicate check sees them as the same.
            if (target == ".") target.clear();
        }
        AnimTrack t;
        t.property = *property;
        auto keys = json.find("keys");
        if (keys == json.end() || !keys->is_array() || keys->empty()) {
            error(where, "\"keys\" must be a non-empty list of [time, value...]");
            return;
        }
        for (const auto& k : *keys)
            if (!key(k, where, t)) return;
        // Equal neighbouring times pass, which allows a sudden jump. The binary searches in
        // valueAt and spriteAt, and the state length, depend on this order.
        if (!std::is_sorted(t.times.begin(), t.times.end())) {
            error(where, "keys must be in time order");
            return;
        }
        // For a new path, found is the end iterator, so the index equals the list's size, which is
        // the slot push_back fills below. With two targets stored, a third path gets 2. The
        // comparison with end() must come before that push_back, which invalidates found.
        const auto found = std::find(out_.targets_.begin(), out_.targets_.end(), target);
        t.target = static_cast<int>(found - out_.targets_.begin());
        if (s.animates(t.target, t.property)) {
            error(where, std::string("a second ") + propertyName(t.property) + " track for '" + target +
                             "'; it is left out");
            return;
        }
        if (found == out_.targets_.end()) out_.targets_.push_back(target);
        s.tracks.push_back(std::move(t));
    }

    // Adds one time and one value or sprite per accepted key, so the lists stay the same length
    // and share indices. Every shape check comes before the first push, so a refused key adds
    // nothing.
    bool key(const nlohmann::json& k, const std::string& where, AnimTrack& t) {
        const bool timed = k.is_array() && !k.empty() && isNumber(k[0]) && k[0].get<float>() >= 0;
        auto bad = [&](const char* shape) {
            error(where, std::string("a key must be ") + shape + ", got " + jsonExcerpt(k));
            return false;
        };
        switch (t.property) {
            case AnimProperty::Sprite: {
                if (!timed || k.size() != 2 || !k[1].is_string()) return bad("[time, \"SpriteName\"]");
                const std::string name = k[1].get<std::string>();
                const Sprite* sprite = sprites_.find(name);
                // The key is kept with a null sprite, so the other keys keep their timing and the
                // rest of the track still plays.
                if (!sprite) error(where, "sprite '" + name + "' not found");
                t.times.push_back(k[0].get<float>());
                t.sprites.push_back(sprite);
                return true;
            }
            case AnimProperty::Rotation:
                if (!timed || k.size() != 2 || !isNumber(k[1])) return bad("[time, degrees]");
                t.times.push_back(k[0].get<float>());
                // The angle sits in x and is blended as a plain number, with no wrap at 360:
                // halfway from 350 to 10 is 180, not 0.
                t.values.push_back({k[1].get<float>(), 0, 0});
                return true;
            case AnimProperty::Scale:
            case AnimProperty::Offset: {
                if (!timed || k.size() < 3 || k.size() > 4 ||
                    !std::all_of(k.begin() + 1, k.end(), [](const auto& v) { return isNumber(v); }))
                    return bad("[time, x, y] or [time, x, y, z]");
                // A missing z is neutral for its property: the scale key [0, 2, 2] gives (2, 2,
                // 1), and an offset without z stays at depth 0.
                const float defaultZ = t.property == AnimProperty::Scale ? 1.0f : 0.0f;
                t.times.push_back(k[0].get<float>());
                t.values.push_back(
                    {k[1].get<float>(), k[2].get<float>(), k.size() > 3 ? k[3].get<float>() : defaultZ});
                return true;
            }
        }
        return false;
    }

    // Any faulty part drops the whole transition. Leaving out just a bad condition or exit time
    // would let it fire more easily than written.
    void transition(const nlohmann::json& json, size_t index, const std::string& layerWhere,
                    AnimLayer& layer) {
        std::string where = layerWhere + ": transition " + std::to_string(index);
        if (!json.is_object()) {
            error(where, "a transition must be an object");
            return;
        }
        const std::string from = jsonString(json, "from", "");
        const std::string to = jsonString(json, "to", "");
        where += " (" + from + " -> " + to + ")";
        AnimTransition t;
        // For "Any", from keeps its default and no state is looked up. As no state can have that
        // name, "Any" is refused in "to".
        if (from != "Any") {
            t.from = layer.findState(from);
            if (t.from < 0) {
                error(where, "unknown state '" + from + "' in \"from\"; the transition is left out");
                return;
            }
        }
        t.to = layer.findState(to);
        if (t.to < 0) {
            error(where, "unknown state '" + to + "' in \"to\"; the transition is left out");
            return;
        }
        if (auto it = json.find("exitTime"); it != json.end()) {
            if (!isNumber(*it) || it->get<float>() < 0) {
                error(where, "\"exitTime\" must be a number of at least 0; the transition is left out");
                return;
            }
            t.exitTime = it->get<float>();
        }
        if (auto it = json.find("toSelf"); it != json.end()) {
            if (!it->is_boolean()) {
                error(where, "\"toSelf\" must be true or false; the transition is left out");
                return;
            }
            t.toSelf = it->get<bool>();
        }
        if (auto list = json.find("conditions"); list != json.end()) {
            if (!list->is_array()) {
                error(where, "\"conditions\" must be a list; the transition is left out");
                return;
            }
            for (const auto& c : *list)
                if (!condition(c, where, t)) return;
        }
        layer.transitions.push_back(std::move(t));
    }

    // Resolves the parameter name to an index and appends the test, or logs and returns false so
    // that the caller gives up the transition.
    bool condition(const nlohmann::json& c, const std::string& where, AnimTransition& t) {
        if (!c.is_object() || !c.contains("param") || !c["param"].is_string()) {
            error(where,
                  "a condition must be {\"param\": name, \"equals\": true or false}; "
                  "the transition is left out");
            return false;
        }
        const std::string name = c["param"].get<std::string>();
        const int index = out_.findParameter(name);
        if (index < 0) {
            error(where, "unknown parameter '" + name + "'; the transition is left out");
            return false;
        }
        // Without "equals" the condition asks for true, so {"param": "Run"} means Run must be set.
        AnimCondition condition{index, true};
        if (auto it = c.find("equals"); it != c.end()) {
            const bool trigger = out_.parameters_[index].kind == AnimParameter::Kind::Trigger;
            // A trigger can only be tested for being set: "equals": true is accepted, false is
            // refused. The type test runs first, so get<bool> never sees another type.
            if (!it->is_boolean() || (trigger && !it->get<bool>())) {
                error(where, trigger ? "a trigger condition takes only the parameter's name; the transition "
                                       "is left out"
                                     : "\"equals\" must be true or false; the transition is left out");
                return false;
            }
            condition.equals = it->get<bool>();
        }
        t.conditions.push_back(condition);
        return true;
    }

    AnimatorController& out_;
    SpriteLibrary& sprites_;
};

// Returns null only when the top level is not an object; other mistakes still give a controller,
// possibly one without layers. Names are copied out of the JSON, but tracks keep plain pointers to
// sprites, which must stay valid as long as the controller is used.
std::unique_ptr<AnimatorController> AnimatorController::parse(const nlohmann::json& json, std::string path,
                                                              SpriteLibrary& sprites) {
    if (!json.is_object()) {
        log().error(path + ": an animation controller must be a JSON object");
        return nullptr;
    }
    auto controller = std::make_unique<AnimatorController>();
    // Set before reading starts, because each error message begins with this path.
    controller->path_ = std::move(path);
    AnimatorControllerReader(*controller, sprites).read(json);
    return controller;
}

}  // namespace engine
