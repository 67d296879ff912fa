#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/transform.hpp"

namespace engine {

class Scene;

/// A node of the scene: name, tag, layer, active flag, parent and children, a transform, and components.
/// Created and owned by a Scene; destroyed through it (deferred to the end of the frame).
class SceneObject : public Object {
  public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    /// Layer number (see Layers for names).
    int layer() const { return layer_; }
    void setLayer(int layer) {
        layer_ = layer;
        ++filterChanges_;
    }
    void setLayer(std::string_view layerName);
    const std::string& layerName() const;

    /// The object's own active flag.
    bool activeSelf() const { return active_; }
    /// Active itself and every ancestor active.
    bool activeInHierarchy() const;
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    SceneObject* parent() const { return parent_; }
    /// Re-parents this object; with `keepWorld` its world position and rotation stay where they are.
    void setParent(SceneObject* parent, bool keepWorld = true);
    const std::vector<SceneObject*>& children() const { return children_; }
    /// The first direct child with that name, or nullptr.
    SceneObject* child(std::string_view name) const;
    /// The descendant at a path of child names separated by '/' ("ButtonLevel/Text"), or nullptr.
    SceneObject* find(std::string_view path) const;
    /// Names from the root to here, joined by '/'.
    std::string path() const;
    /// Child index under the parent (or among the roots).
    int siblingIndex() const;

    /// Adds a component built from `args`. Outside a scene build its `awake` runs at once.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    void attach(std::unique_ptr<Component> component);

    /// `component` as a T, or nullptr. A final T is matched by its exact type, which costs a small part of a
    /// dynamic_cast's walk of the class tree (these lookups run many times a frame).
    template <class T>
    static T* as(Component* component) {
        if constexpr (std::is_final_v<T>) {
            // (A slot already emptied while the object is torn down holds no component.)
            return component && typeid(*component) == typeid(T) ? static_cast<T*>(component) : nullptr;
        } else {
            return dynamic_cast<T*>(component);
        }
    }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = as<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> found;
        for (const auto& c : components_)
            if (auto* t = as<T>(c.get())) found.push_back(t);
        return found;
    }
    /// This object's or a descendant's component, depth first; inactive objects only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (SceneObject* c : children_)
            if (T* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        collect<T>(found, includeInactive);
        return found;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls the named action on every component that defines it. Returns whether any did.
    bool sendMessage(std::string_view action);

    Scene& scene() const { return scene_; }
    /// True once a destroy has been requested (it completes at the end of the frame).
    bool destroyRequested() const { return destroyRequested_; }
    /// Counts, over every scene, what changes which objects a line cast takes in: a layer set, a destroy
    /// asked for, a new parent (its ancestors' destroys count for it).
    static uint64_t filterChangeCount() { return filterChanges_; }

  private:
    friend class Scene;
    friend class Component;

    template <class T>
    void collect(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = as<T>(c.get())) found.push_back(t);
        for (SceneObject* c : children_) c->collect<T>(found, includeInactive);
    }
    void detachFromParent();
    void refreshLiveState();
    /// The same below a parent known to be active or not (`parentActive`) as of the scene's hierarchy
    /// count `asOf`: an object deep in a large subtree does not walk up to the root again.
    void refreshLiveState(bool parentActive, uint64_t asOf);
    /// The same for this object's components alone, where nothing below can have changed (a component
    /// woke); a full refresh when called from inside another.
    void refreshOwnLiveState();
    void refreshComponents(bool active);

    Scene& scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    bool destroyRequested_ = false;
    size_t sceneIndex_ = 0;  // its place in the scene's object list (kept by the scene)
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_{*this};
    static inline uint64_t filterChanges_ = 0;
};

/// Activates or deactivates the object when it still exists; an empty reference or pointer does nothing.
inline void show(SceneObject* object, bool visible) {
    if (object) object->setActive(visible);
}
inline void show(const Ref<SceneObject>& object, bool visible) {
    show(object.get(), visible);
}

}  // namespace engine
