#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/content_limits.hpp"
#include "engine/resources.hpp"
#include "engine/vec.hpp"

namespace engine {

class Component;
class Engine;
class SceneObject;

/// Reads the fields of one component entry of a template. A field of the wrong type or a reference that
/// does not resolve is reported in the log with where it came from, and reads as the fallback. A number
/// outside what its quantity allows is reported too, reads as the fallback and marks the entry refused: the
/// template builder then leaves the object out.
class FieldReader {
  public:
    FieldReader(Engine& engine, const nlohmann::json& fields, SceneObject& root, std::string where)
        : engine_(engine), fields_(fields), root_(root), where_(std::move(where)) {}

    bool has(std::string_view key) const;
    float number(std::string_view key, float fallback, Quantity quantity = Quantity::Number) const;
    /// A whole number within ±1e6.
    int integer(std::string_view key, int fallback) const;
    bool boolean(std::string_view key, bool fallback) const;
    std::string string(std::string_view key, std::string_view fallback = "") const;
    std::vector<std::string> strings(std::string_view key) const;
    /// [x, y] or [x, y, z], each within what `quantity` allows.
    Vec3 vec3(std::string_view key, Vec3 fallback, Quantity quantity = Quantity::Number) const;
    /// [r, g, b] or [r, g, b, a], channels 0..1.
    Color color(std::string_view key, Color fallback) const;
    /// An object of this copy by path from the template's root ("" or "." is the root itself).
    SceneObject* object(std::string_view key) const;
    /// A template by resource path ("Prefabs/Character/3").
    const Template* templ(std::string_view key) const;
    /// The raw JSON value, or nullptr.
    const nlohmann::json* raw(std::string_view key) const;

    /// Logs an error about this entry.
    void error(std::string_view message) const;
    /// Logs an error about a number of this entry physics or drawing cannot take; the object is left out.
    void refuse(std::string_view key, std::string_view why) const;
    /// True once a field was refused.
    bool refused() const { return refused_; }
    Engine& engine() const { return engine_; }
    SceneObject& root() const { return root_; }

  private:
    Engine& engine_;
    const nlohmann::json& fields_;
    SceneObject& root_;
    std::string where_;
    mutable bool refused_ = false;
};

/// Maps component type names used in templates to the code that adds and fills them.
class ComponentRegistry {
  public:
    using Builder = std::function<void(SceneObject&, const FieldReader&)>;

    void add(std::string type, Builder build) { builders_[std::move(type)] = std::move(build); }
    /// Registers T under `type`; `fill` copies the template's fields into the new component.
    template <class T>
    void add(std::string type, std::function<void(T&, const FieldReader&)> fill) {
        add(std::move(type), [fill](SceneObject& object, const FieldReader& fields) {
            T& component = addTo<T>(object);
            if (fill) fill(component, fields);
        });
    }
    const Builder* find(std::string_view type) const;

    /// Declares a layer the content may name. Once the game has declared its layers, a template naming any
    /// other (a misspelt one would quietly become a new layer) is an error line and the object keeps its
    /// layer; the built-in layers ("Default", "Ignore Raycast", …) are always known.
    void addLayer(std::string name) { layers_.insert(std::move(name)); }
    /// True when a template may put an object on `name`.
    bool knowsLayer(std::string_view name) const;

  private:
    template <class T>
    static T& addTo(SceneObject& object);
    std::map<std::string, Builder, std::less<>> builders_;
    std::set<std::string, std::less<>> layers_;
};

/// Builds the objects and components of `source` under `parent` (or at the root). Components are woken by
/// the caller's build scope. An object with a refused number is left out (with its children). Returns the
/// new root, or nullptr when the template is unusable: not an object, its root left out, nested deeper than
/// kMaxTemplateDepth or making more than kMaxTemplateObjects objects (then nothing of it stays).
SceneObject* buildFromTemplate(Engine& engine, const Template& source, SceneObject* parent);
inline constexpr int kMaxTemplateDepth = 64;
inline constexpr int kMaxTemplateObjects = 10000;
/// Components one object of a template may list; the game's busiest object has fewer than ten.
inline constexpr size_t kMaxComponentsPerObject = 256;

}  // namespace engine

#include "engine/scene_object.hpp"

template <class T>
T& engine::ComponentRegistry::addTo(SceneObject& object) {
    return object.addComponent<T>();
}
