/*
 * Keeps the object tree and each component's live flag in step. A change of active flag or parent
 * first bumps the scene's hierarchy count, then refreshes live states downward, calling onEnable
 * or onDisable where the flag flips. Those callbacks may change the tree again, so a refresh
 * compares the count with the one it was given and walks up to the root only when they differ.
 */
#include "engine/scene_object.hpp"

#include <algorithm>

#include "engine/layers.hpp"
#include "engine/scene.hpp"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(std::string_view layerName) {
    setLayer(Layers::id(layerName));
}

const std::string& SceneObject::layerName() const {
    return Layers::name(layer_);
}

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void SceneObject::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    // Counted before the refresh, so an outer refresh already under way sees a count other than
    // its `asOf` and works out the active state anew.
    scene_.noteHierarchyChange();
    refreshLiveState();
}

void SceneObject::refreshLiveState() {
    refreshLiveState(!parent_ || parent_->activeInHierarchy(), scene_.hierarchyChanges());
}

void SceneObject::refreshOwnLiveState() {
    // Outside every other refresh each object's components are as their state says (each change refreshes
    // at once), so a newly woken component can change this object's components alone.
    if (scene_.refreshing() > 0) {
        refreshLiveState();
        return;
    }
    const Scene::Refreshing inside(scene_);
    refreshComponents(activeInHierarchy());
}

void SceneObject::refreshLiveState(bool parentActive, uint64_t asOf) {
    const Scene::Refreshing inside(scene_);
    // A component's onEnable or onDisable may move or (de)activate anything: then the walk up is taken.
    const bool active = scene_.hierarchyChanges() == asOf ? parentActive && active_ : activeInHierarchy();
    refreshComponents(active);
    // Goes by index and reads the size on each pass, because callbacks below may change
    // `children_` and invalidate an iterator.
    for (size_t i = 0; i < children_.size(); ++i) {
        const uint64_t now = scene_.hierarchyChanges();
        children_[i]->refreshLiveState(now == asOf ? active : activeInHierarchy(), now);
    }
}

void SceneObject::refreshComponents(bool active) {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        const bool live = active && c->enabled_ && c->awoken_;
        if (live == c->live_) continue;
        // Set before the callback: a nested refresh started from onEnable or onDisable then finds
        // the flag up to date and does not call it a second time.
        c->live_ = live;
        if (live) {
            if (!c->started_) scene_.noteStartable();
            c->onEnable();
        } else {
            c->stopAllSequences();
            c->onDisable();
        }
    }
}

// Leaves the object in neither a child list nor the root list; the caller must list it again, as
// setParent does.
void SceneObject::detachFromParent() {
    if (parent_) {
        std::erase(parent_->children_, this);
        parent_ = nullptr;
    } else {
        scene_.removeRoot(this);
    }
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_) return;
    for (const SceneObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    ++filterChanges_;
    // The world pose is read while the old parent is still linked; after the move the same local
    // values would give another pose.
    const Vec3 worldPosition = transform_.position();
    const Quat worldRotation = transform_.rotation();
    transform_.noteLeavingParent();
    detachFromParent();
    parent_ = parent;
    scene_.noteHierarchyChange();
    if (parent) {
        parent->children_.push_back(this);
    } else {
        scene_.addRoot(this);
    }
    transform_.noteParentChange();
    if (keepWorld) {
        transform_.setPosition(worldPosition);
        transform_.setRotation(worldRotation);
    }
    // Comes last, so callbacks see the new parent and the final pose.
    refreshLiveState();
}

SceneObject* SceneObject::child(std::string_view name) const {
    for (SceneObject* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// For "ButtonLevel/Text" the first pass finds "ButtonLevel" and drops 12 characters, the second
// finds "Text" and stops. An empty path gives this object itself, and a trailing '/' is ignored.
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* node = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        node = node->child(part);
        if (!node) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(node);
}

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

int SceneObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_.roots();
    auto it = std::find(list.begin(), list.end(), this);
    // -1 means the object is in neither list.
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    // Registered last, when the component already knows its object and getComponent can find it.
    scene_.registerComponent(raw);
}

bool SceneObject::sendMessage(std::string_view action) {
    bool any = false;
    // The call stands left of `||`, so an earlier success does not skip the remaining components.
    for (size_t i = 0; i < components_.size(); ++i) any = components_[i]->callAction(action) || any;
    return any;
}

}  // namespace engine
