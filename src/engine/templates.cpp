/*
 * Turns a template's JSON into scene objects in two passes: the first walks the node tree, creates
 * the objects and applies their headers, and the second runs the registered component builders
 * over the lists the first pass queued. Each builder gets a reader bound to its entry, which turns
 * bad fields into log lines and fallbacks instead of exceptions. Failures come in three strengths:
 * a wrong type costs one field, a refused number costs the object with its children, and a broken
 * cap discards the whole copy. The template's JSON must stay loaded until the second pass ends,
 * because the queue points into it.
 */
#include "engine/templates.hpp"

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/json_fields.hpp"
#include "engine/layers.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"

namespace engine {

// ---- FieldReader ----

const nlohmann::json* FieldReader::raw(std::string_view key) const {
    return jsonField(fields_, key);
}

bool FieldReader::has(std::string_view key) const {
    return raw(key) != nullptr;
}

void FieldReader::error(std::string_view message) const {
    log().error(where_ + ": " + std::string(message));
}

// Marking works on a const reader because the flag is mutable. Nothing is destroyed here: the
// builder function carries on with the fallback, and addComponents reads the flag once it has
// returned.
void FieldReader::refuse(std::string_view key, std::string_view why) const {
    refused_ = true;
    error("field '" + std::string(key) + "': " + std::string(why) + "; the object is left out");
}

float FieldReader::number(std::string_view key, float fallback, Quantity quantity) const {
    const auto* v = raw(key);
    if (!v) return fallback;
    // A wrong type is only logged and the object survives with the fallback, while a number
    // outside the quantity's limits goes through refuse and costs the whole object.
    if (!v->is_number()) {
        error("field '" + std::string(key) + "' must be a number");
        return fallback;
    }
    std::string why;
    const std::optional<double> x = jsonNumber(*v, quantity, &why);
    if (!x) {
        refuse(key, why);
        return fallback;
    }
    return static_cast<float>(*x);
}

int FieldReader::integer(std::string_view key, int fallback) const {
    const auto* v = raw(key);
    if (!v) return fallback;
    // A value written as 3.0 is parsed as floating point, so it fails this test and reads as the
    // fallback.
    if (!v->is_number_integer()) {
        error("field '" + std::string(key) + "' must be an integer");
        return fallback;
    }
    // The range check has to come before the cast to int: 3000000000 passes the integer test but
    // does not fit an int, and here it is refused first.
    if (auto why = refuseQuantity(v->get<double>(), Quantity::Number)) {
        refuse(key, *why);
        return fallback;
    }
    return static_cast<int>(v->get<double>());
}

bool FieldReader::boolean(std::string_view key, bool fallback) const {
    const auto* v = raw(key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    error("field '" + std::string(key) + "' must be true or false");
    return fallback;
}

std::string FieldReader::string(std::string_view key, std::string_view fallback) const {
    const auto* v = raw(key);
    if (!v) return std::string(fallback);
    if (v->is_string()) return v->get<std::string>();
    error("field '" + std::string(key) + "' must be a string");
    return std::string(fallback);
}

std::vector<std::string> FieldReader::strings(std::string_view key) const {
    std::vector<std::string> out;
    const auto* v = raw(key);
    if (!v) return out;
    if (!v->is_array()) {
        error("field '" + std::string(key) + "' must be a list of strings");
        return out;
    }
    // Bad items are dropped one by one, each with its own log line, and the good ones keep their
    // order: ["a", 3, "b"] gives "a", "b" and one error. Indexes in the result can therefore
    // differ from those in the template.
    for (const auto& item : *v) {
        if (item.is_string()) {
            out.push_back(item.get<std::string>());
        } else {
            error("field '" + std::string(key) + "' must be a list of strings");
        }
    }
    return out;
}

namespace {

// Checks shape only, not range. refuseList and item call get<double>() without looking, which
// throws on a string, so a list has to pass here first.
bool numberList(const nlohmann::json& v, size_t minSize, size_t maxSize) {
    if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
    for (const auto& item : v)
        if (!item.is_number()) return false;
    return true;
}

// The first item of a number list that `quantity` cannot take, as a reason, or nothing.
std::optional<std::string> refuseList(const nlohmann::json& list, Quantity quantity) {
    for (const auto& item : list)
        if (auto why = refuseQuantity(item.get<double>(), quantity)) return why;
    return std::nullopt;
}

// Item `i` of a checked number list, or `fallback` when the list is shorter.
float item(const nlohmann::json& list, size_t i, float fallback) {
    return i < list.size() ? static_cast<float>(list[i].get<double>()) : fallback;
}

}  // namespace

Vec3 FieldReader::vec3(std::string_view key, Vec3 fallback, Quantity quantity) const {
    const auto* v = raw(key);
    if (!v) return fallback;
    // The shape is tested before the range, so a list that is too short or holds a string is
    // merely logged, while a well-formed one with an excessive number refuses the object.
    if (!numberList(*v, 2, 3)) {
        error("field '" + std::string(key) + "' must be [x, y] or [x, y, z]");
        return fallback;
    }
    if (auto why = refuseList(*v, quantity)) {
        refuse(key, *why);
        return fallback;
    }
    // A two-item list keeps the fallback's z: [4, 5] with a fallback of (0, 0, 7) reads as (4, 5,
    // 7).
    return {item(*v, 0, 0), item(*v, 1, 0), item(*v, 2, fallback.z)};
}

Color FieldReader::color(std::string_view key, Color fallback) const {
    const auto* v = raw(key);
    if (!v) return fallback;
    // A colour that cannot be read does not refuse the entry; the object stays and gets the
    // fallback colour.
    if (const std::optional<Color> c = jsonColor(*v)) return *c;
    error("field '" + std::string(key) + "' must be " + std::string(kColorShape));
    return fallback;
}

SceneObject* FieldReader::object(std::string_view key) const {
    const auto* v = raw(key);
    if (!v) return nullptr;
    if (!v->is_string()) {
        error("field '" + std::string(key) + "' must be a path inside the template");
        return nullptr;
    }
    const std::string path = v->get<std::string>();
    if (path.empty() || path == ".") return &root_;
    // The lookup can reach siblings and later nodes because components are built after the whole
    // tree exists. An object found here may still be destroyed at the end of addComponents if one
    // of its own fields is refused, and a node already left out gives an error and nullptr.
    SceneObject* found = root_.find(path);
    if (!found) error("field '" + std::string(key) + "': no object at '" + path + "'");
    return found;
}

const Template* FieldReader::templ(std::string_view key) const {
    const auto* v = raw(key);
    if (!v) return nullptr;
    if (!v->is_string()) {
        error("field '" + std::string(key) + "' must be a template path");
        return nullptr;
    }
    const Template* t = engine_.resources().loadTemplate(v->get<std::string>());
    if (!t) error("field '" + std::string(key) + "': template '" + v->get<std::string>() + "' not loaded");
    return t;
}

// ---- ComponentRegistry ----

const ComponentRegistry::Builder* ComponentRegistry::find(std::string_view type) const {
    // The map compares with std::less<>, so a string_view is looked up without making a
    // std::string. The pointer returned refers to the map's own entry and stays valid as long as
    // that entry is not removed.
    auto it = builders_.find(type);
    return it == builders_.end() ? nullptr : &it->second;
}

bool ComponentRegistry::knowsLayer(std::string_view name) const {
    // With no layer declared the check is off and any name passes; the first addLayer call
    // switches it on for all later templates.
    return layers_.empty() || layers_.contains(name) || Layers::isBuiltIn(name);
}

// ---- Building ----

namespace {

// One object's component list, waiting for the second pass. The pointers own nothing: `list`
// points into the template's JSON, and `templateRoot` is the object from which paths in the
// component fields are resolved.
struct PendingComponents {
    SceneObject* object;
    const nlohmann::json* list;
    SceneObject* templateRoot;
    std::string source;
};

// The header numbers of a node that physics and drawing could not take: "field: why", or nothing.
std::optional<std::string> refusedHeader(const nlohmann::json& json) {
    const std::pair<const char*, Quantity> fields[] = {
        {"position", Quantity::Position}, {"rotation", Quantity::Number}, {"scale", Quantity::Scale}};
    for (const auto& [field, quantity] : fields) {
        auto v = json.find(field);
        if (v == json.end()) continue;
        // Values of the wrong shape pass through here without a message, since applyHeader reports
        // them later and keeps the object. This check only looks for numbers bad enough to leave
        // the object out.
        if (v->is_number()) {
            if (auto why = refuseQuantity(v->get<double>(), quantity))
                return "\"" + std::string(field) + "\": " + *why;
        } else if (numberList(*v, 2, 3)) {
            if (auto why = refuseList(*v, quantity)) return "\"" + std::string(field) + "\": " + *why;
        }
    }
    return std::nullopt;
}

// The path a node would get: its parent's path and its own name.
std::string pathFor(const nlohmann::json& json, const SceneObject* parent) {
    // Needed for messages about nodes refused before an object exists to ask for its path. The
    // default "Object" matches the name node() gives to create.
    auto name = json.find("name");
    const std::string own = name != json.end() && name->is_string() ? name->get<std::string>() : "Object";
    return parent ? parent->path() + "/" + own : own;
}

// Holds the state of one copy: the queue, the object count and the failure flag are not reset for
// another build, so buildFromTemplate makes a new builder per call. A component builder that
// copies a further template thus works with a queue of its own.
class TemplateBuilder {
  public:
    explicit TemplateBuilder(Engine& engine) : engine_(engine) {}

    /// The new root, or nullptr; on a broken cap nothing built stays.
    SceneObject* build(const Template& source, SceneObject* parent) {
        if (!source.root().is_object()) {
            log().error(source.path + ": the template is not a JSON object");
            return nullptr;
        }
        SceneObject* root = node(source.root(), source.path, parent, nullptr, 0);
        // When a cap breaks below the root, node() still returns the root, so destroying it takes
        // the partial tree along. The queue is cleared because its entries point at those objects.
        if (failed_) {
            engine_.scene().destroyImmediate(root);
            pending_.clear();
            return nullptr;
        }
        return root;
    }

    /// Builds every pending component; objects with a refused field are left out afterwards.
    void addComponents() {
        // Collected during the loop and destroyed after it, since later queue entries may hold raw
        // pointers to the same objects or their children. An object can be entered more than once,
        // and together with its parent.
        std::vector<Ref<SceneObject>> refused;
        // Every object exists before any component is built, so fields can refer to any of them.
        for (const PendingComponents& p : pending_) {
            for (size_t i = 0; i < p.list->size(); ++i) {
                const nlohmann::json& entry = (*p.list)[i];
                const std::string where =
                    p.source + ": " + p.object->path() + " component " + std::to_string(i);
                // The order of the tests matters: operator[] on a const JSON object requires the
                // key to exist, so contains must answer first.
                if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                    log().error(where + ": a component needs a \"type\" string");
                    continue;
                }
                const std::string type = entry["type"].get<std::string>();
                const ComponentRegistry::Builder* builder = engine_.components().find(type);
                if (!builder) {
                    log().error(where + ": unknown component type '" + type + "'");
                    continue;
                }
                // A new reader for each entry keeps the refused flag tied to one component. It
                // lives only for this loop step, so a builder must not keep a reference to it.
                const FieldReader fields(engine_, entry, *p.templateRoot, where + " (" + type + ")");
                (*builder)(*p.object, fields);
                if (fields.refused()) refused.emplace_back(p.object);
            }
        }
        for (const Ref<SceneObject>& object : refused) engine_.scene().destroyImmediate(object.get());
    }

  private:
    // Builds one node and its subtree. A null `templateRoot` means the node begins a template and
    // becomes the root for its own component paths. A nullptr result without `failed_` means just
    // this node was left out, and its siblings go on.
    SceneObject* node(const nlohmann::json& json, const std::string& source, SceneObject* parent,
                      SceneObject* templateRoot, int depth) {
        if (failed_) return nullptr;
        // The first node has depth 0, so depth 64 is still built and 65 fails. References to other
        // templates add a level too, which ends the recursion when a template includes itself.
        if (depth > kMaxTemplateDepth) {
            return fail(source + ": " + pathFor(json, parent) + ": objects nested deeper than " +
                        std::to_string(kMaxTemplateDepth) + " levels; the template is not built");
        }
        if (auto why = refusedHeader(json)) {
            log().error(source + ": " + pathFor(json, parent) + ": " + *why + "; the object is left out");
            return nullptr;
        }
        // A node may stand for a copy of another template, with its own name and placement.
        if (auto ref = json.find("template"); ref != json.end()) {
            if (!ref->is_string()) {
                log().error(source + ": \"template\" must be a resource path");
                return nullptr;
            }
            const Template* inner = engine_.resources().loadTemplate(ref->get<std::string>());
            if (!inner || !inner->root().is_object()) {
                log().error(source + ": nested template '" + ref->get<std::string>() + "' not loaded");
                return nullptr;
            }
            // The null root makes paths inside the inner template resolve from its own top object,
            // not from the outer one. The referring node's header is applied afterwards and so
            // wins where it names a field; its "components" and "children" are not read.
            SceneObject* object = node(inner->root(), inner->path, parent, nullptr, depth + 1);
            if (object) applyHeader(json, source, *object);
            return object;
        }
        // Counts across nested templates as well, because they are built by the same builder. The
        // 10000th object passes and the 10001st fails the copy. A node that only refers to a
        // template is not counted itself.
        if (++objects_ > kMaxTemplateObjects) {
            return fail(source + ": more than " + std::to_string(kMaxTemplateObjects) +
                        " objects in one copy; the template is not built");
        }
        if (auto comps = json.find("components");
            comps != json.end() && comps->is_array() && comps->size() > kMaxComponentsPerObject) {
            return fail(source + ": " + pathFor(json, parent) + ": more than " +
                        std::to_string(kMaxComponentsPerObject) +
                        " components on one object; the template is not built");
        }
        // The header (name included) is checked in applyHeader; a wrong type there is logged, not thrown.
        SceneObject& object = engine_.scene().create("Object", parent);
        SceneObject* root = templateRoot ? templateRoot : &object;
        applyHeader(json, source, object);
        if (auto comps = json.find("components"); comps != json.end()) {
            if (comps->is_array()) {
                pending_.push_back({&object, &*comps, root, source});
            } else {
                log().error(source + ": " + object.path() + ": \"components\" must be a list");
            }
        }
        if (auto kids = json.find("children"); kids != json.end()) {
            if (!kids->is_array()) {
                log().error(source + ": " + object.path() + ": \"children\" must be a list");
            } else {
                for (const auto& kid : *kids) {
                    if (kid.is_object()) {
                        // The result is ignored on purpose of the flow: a left-out child has
                        // already been logged, and a broken cap shows in `failed_`, which ends the
                        // loop below.
                        node(kid, source, &object, root, depth + 1);
                    } else {
                        log().error(source + ": " + object.path() + ": each child must be an object");
                    }
                    if (failed_) break;
                }
            }
        }
        return &object;
    }

    // Returns nullptr so callers can log, set the flag and leave in one statement. Cleaning up is
    // left to build(), once the recursion has unwound.
    SceneObject* fail(const std::string& message) {
        log().error(message);
        failed_ = true;
        return nullptr;
    }

    // Numbers were checked by refusedHeader before the object was made.
    void applyHeader(const nlohmann::json& json, const std::string& source, SceneObject& object) const {
        auto bad = [&](const char* field, const char* expected) {
            log().error(source + ": " + object.path() + ": \"" + field + "\" must be " + expected);
        };
        // The name is applied first so that messages about the later fields show the object's real
        // path.
        if (auto v = json.find("name"); v != json.end()) {
            if (v->is_string())
                object.setName(v->get<std::string>());
            else
                bad("name", "a string");
        }
        if (auto v = json.find("tag"); v != json.end()) {
            if (v->is_string())
                object.setTag(v->get<std::string>());
            else
                bad("tag", "a string");
        }
        if (auto v = json.find("layer"); v != json.end()) {
            if (!v->is_string())
                bad("layer", "a layer name");
            else if (!engine_.components().knowsLayer(v->get<std::string>()))
                log().error(source + ": " + object.path() + ": unknown layer '" + v->get<std::string>() +
                            "'; the object stays on layer '" + Layers::name(object.layer()) + "'");
            else
                object.setLayer(v->get<std::string>());
        }
        if (auto v = json.find("active"); v != json.end()) {
            if (v->is_boolean())
                object.setActive(v->get<bool>());
            else
                bad("active", "true or false");
        }
        if (auto v = json.find("position"); v != json.end()) {
            // A missing z becomes 0, even on a nested copy: [4, 5] on the referring node replaces
            // an inner position of [1, 2, 3] with (4, 5, 0).
            if (numberList(*v, 2, 3))
                object.transform().setLocalPosition({item(*v, 0, 0), item(*v, 1, 0), item(*v, 2, 0)});
            else
                bad("position", "[x, y] or [x, y, z]");
        }
        if (auto v = json.find("rotation"); v != json.end()) {
            if (v->is_number())
                object.transform().setLocalRotation(Quat::fromEulerZ(static_cast<float>(v->get<double>())));
            else
                bad("rotation", "an angle in degrees");
        }
        if (auto v = json.find("scale"); v != json.end()) {
            // Missing z defaults to 1 here, not 0, so [2, 2] gives (2, 2, 1) and does not flatten
            // the object.
            if (numberList(*v, 2, 3))
                object.transform().setLocalScale({item(*v, 0, 1), item(*v, 1, 1), item(*v, 2, 1)});
            else
                bad("scale", "[x, y] or [x, y, z]");
        }
    }

    Engine& engine_;
    std::vector<PendingComponents> pending_;
    int objects_ = 0;
    bool failed_ = false;
};

}  // namespace

SceneObject* buildFromTemplate(Engine& engine, const Template& source, SceneObject* parent) {
    TemplateBuilder builder(engine);
    // Held as a Ref because addComponents may destroy the root itself when one of its fields is
    // refused; the pointer to return is read only after that pass.
    const Ref<SceneObject> root = builder.build(source, parent);
    if (root) builder.addComponents();
    return root.get();
}

}  // namespace engine
