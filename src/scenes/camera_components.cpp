/*
 * Teaches the template loader to fill the three game camera components from JSON fields. Each
 * registration pairs a type name with a callback that copies fields into a component already
 * holding its defaults, so an absent scalar field leaves the default standing. Object paths are
 * resolved while the callback runs, and a bad entry is reported through the reader while the rest
 * of the component still loads.
 */
#include "scenes/camera_components.hpp"

#include <nlohmann/json.hpp>

#include "camera/change_color_camera.hpp"
#include "camera/follow_camera.hpp"
#include "camera/rotation_camera.hpp"
#include "platform/animation.hpp"
#include "platform/camera.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite.hpp"
#include "platform/templates.hpp"

namespace ad {

namespace {

// A component on the object at `key`, or nullptr with an error line when the field names an object without
// one.
template <class T>
T* componentAt(const FieldReader& fields, const char* key, const char* type) {
    // An unresolved path ends here without a message from this helper; its own error covers only
    // an object that exists but lacks the component.
    SceneObject* o = fields.object(key);
    if (!o) return nullptr;
    T* found = o->getComponent<T>();
    if (!found) fields.error(std::string("field '") + key + "': '" + o->path() + "' has no " + type);
    return found;
}

}  // namespace

void registerGameCameraComponents(ComponentRegistry& registry) {
    // {"offset": [0, 0, 0], "smoothing": 14, "isDead": false, "target": "path"}
    registry.add<FollowCamera>("FollowCamera", [](FollowCamera& c, const FieldReader& f) {
        // The current value doubles as the fallback, so a template needs to name only what differs
        // from the component's defaults.
        c.offset = f.vec3("offset", c.offset);
        c.smoothing = f.number("smoothing", c.smoothing);
        c.isDead = f.boolean("isDead", c.isDead);
        // The has() test keeps an absent field from overwriting the target with an empty result.
        if (f.has("target")) c.target = f.object("target");
    });
    // {"mainCamera": "path", "_animCam": "path", "zoomTime": 5, "state": 0}
    registry.add<RotationCamera>("RotationCamera", [](RotationCamera& c, const FieldReader& f) {
        if (f.has("mainCamera")) c.mainCamera = componentAt<Camera>(f, "mainCamera", "Camera");
        if (f.has("_animCam")) c._animCam = componentAt<Animator>(f, "_animCam", "Animator");
        c.zoomTime = f.number("zoomTime", c.zoomTime);
        c.state = f.integer("state", c.state);
    });
    // {"panelColorOver": "path", "Zoom2": 5.5, "duration": 1, "scaleObj": "path", "scaleSnail": "path",
    //  "color": [[r, g, b, a], ...], "daGiac": ["Polygon0", ...], "BG": ["path", "path"]}
    registry.add<ChangeColorCamera>("ChangeColorCamera", [](ChangeColorCamera& c, const FieldReader& f) {
        if (f.has("panelColorOver")) c.panelColorOver = f.object("panelColorOver");
        if (f.has("scaleObj")) c.scaleObj = f.object("scaleObj");
        if (f.has("scaleSnail")) c.scaleSnail = f.object("scaleSnail");
        c.Zoom2 = f.number("Zoom2", c.Zoom2);
        c.duration = f.number("duration", c.duration);
        // The raw JSON is needed because each colour is a nested list. A value that is not an
        // array is reported, and the loop condition then skips it.
        if (const auto* list = f.raw("color")) {
            if (!list->is_array()) f.error("field 'color' must be a list of [r, g, b, a]");
            for (size_t i = 0; list->is_array() && i < list->size(); ++i) {
                const auto& v = (*list)[i];
                // The number test must come first: get<double>() throws on a string or null, and
                // && stops before reaching it. Three or four components are accepted.
                const bool ok =
                    v.is_array() && (v.size() == 3 || v.size() == 4) &&
                    std::all_of(v.begin(), v.end(), [](const nlohmann::json& n) {
                        return n.is_number() && !refuseQuantity(n.get<double>(), Quantity::Number);
                    });
                if (!ok) {
                    f.error("field 'color' entry " + std::to_string(i) +
                            " must be [r, g, b] or [r, g, b, a]");
                    // A rejected entry still takes a slot, so later colours keep their index. With
                    // a bad entry 1 of 3, the third colour stays at index 2.
                    c.color.push_back(Color{});
                    continue;
                }
                // A missing alpha means opaque: [0.2, 0.4, 0.6] is stored with 1.0 as its fourth
                // value.
                c.color.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>(),
                                   v.size() > 3 ? v[3].get<float>() : 1.0f});
            }
        }
        for (const std::string& name : f.strings("daGiac")) {
            const Sprite* sprite = sprites(f.engine()).find(name);
            if (!sprite) f.error("field 'daGiac': sprite '" + name + "' not found");
            // An unknown sprite is stored as nullptr, which keeps the list aligned with the names
            // in the template; readers of daGiac must allow for it.
            c.daGiac.push_back(sprite);
        }
        for (const std::string& path : f.strings("BG")) {
            // An empty path or "." means the template's root object itself; other paths are
            // searched from that root.
            SceneObject* o = path.empty() || path == "." ? &f.root() : f.root().find(path);
            if (!o) f.error("field 'BG': no object at '" + path + "'");
            // A path that was not found is also stored, as an empty reference, so the second
            // backdrop stays second.
            c.BG.emplace_back(o);
        }
    });
}

}  // namespace ad
