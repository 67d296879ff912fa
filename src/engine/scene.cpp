#include "engine/scene.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite_renderer.hpp"

namespace engine {

Scene::~Scene() {
    // Tear down roots first so children go with their parents and every onDestroy runs.
    while (!roots_.empty()) destroyNow(roots_.back());
    objects_.clear();
}

SceneObject& Scene::create(std::string name, SceneObject* parent) {
    objects_.push_back(std::make_unique<SceneObject>(*this, std::move(name)));
    SceneObject& object = *objects_.back();
    object.sceneIndex_ = objects_.size() - 1;
    if (parent) {
        object.parent_ = parent;
        parent->children_.push_back(&object);
    } else {
        roots_.push_back(&object);
    }
    return object;
}

void Scene::registerComponent(Component* component) {
    components_.push_back(component);
    component->sceneIndex_ = components_.size() - 1;
    // Sorted out once here, so drawing never looks at the other components.
    if (auto* sprite = dynamic_cast<SpriteRenderer*>(component)) {
        spriteRenderers_.push_back(sprite);
        sprite->sceneSpriteIndex_ = spriteRenderers_.size() - 1;
    }
    component->order_ = nextOrder_++;
    if (buildDepth_ > 0) {
        unwoken_.push_back(component);
    } else {
        wake(component);
    }
}

void Scene::wake(Component* component) {
    if (component->awoken_) return;
    component->awoken_ = true;
    unstarted_.push_back(component->handle());
    startsPending_ = true;
    component->awake();
    component->object().refreshOwnLiveState();
}

void Scene::endBuild() {
    if (--buildDepth_ > 0) return;
    // Wake in creation order; a component destroyed by an earlier awake is skipped.
    std::vector<Component*> batch;
    batch.swap(unwoken_);
    std::vector<Handle> handles;
    handles.reserve(batch.size());
    for (Component* c : batch) handles.push_back(c->handle());
    for (const Handle& h : handles)
        if (auto* c = static_cast<Component*>(Object::resolve(h))) wake(c);
}

void Scene::addRoot(SceneObject* object) {
    roots_.push_back(object);
}

void Scene::removeRoot(SceneObject* object) {
    std::erase(roots_, object);
}

void Scene::destroy(SceneObject* object) {
    if (!object || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    ++SceneObject::filterChanges_;
    pendingDestroy_.push_back(object);
}

void Scene::destroy(SceneObject* object, float seconds) {
    if (!object) return;
    Ref<SceneObject> target(object);
    engine_.scheduler().callLater(
        [this, target] {
            if (SceneObject* o = target.get()) destroy(o);
        },
        seconds);
}

void Scene::destroyImmediate(SceneObject* object) {
    if (!object) return;
    destroyNow(object);
}

namespace {

/// Blanks `component`'s entry of `list` (lists are compacted later, so indices stay put during a pass).
/// From the back: objects go children first and newest first, so a teardown finds each near the end.
void forget(std::vector<Component*>& list, const Component* component) {
    auto it = std::find(list.rbegin(), list.rend(), component);
    if (it != list.rend()) *it = nullptr;
}

}  // namespace

void Scene::destroyNow(SceneObject* object) {
    // Children first, so every component still sees its parents in onDestroy.
    while (!object->children_.empty()) destroyNow(object->children_.back());
    for (auto& c : object->components_) {
        Component* component = c.get();
        if (component->live_) {
            component->live_ = false;
            component->onDisable();
        }
        engine_.scheduler().stopOwner(component->handle());
        if (component->awoken_) component->onDestroy();
        // Its place in the scene's list is known: destroying many objects stays linear.
        if (component->sceneIndex_ < components_.size() && components_[component->sceneIndex_] == component)
            components_[component->sceneIndex_] = nullptr;
        if (auto* sprite = dynamic_cast<SpriteRenderer*>(component);
            sprite && sprite->sceneSpriteIndex_ < spriteRenderers_.size() &&
            spriteRenderers_[sprite->sceneSpriteIndex_] == sprite)
            spriteRenderers_[sprite->sceneSpriteIndex_] = nullptr;
        // Only started components are listed, and those without the hook have left its list already.
        if (component->started_ && component->hasUpdate_) forget(updaters_, component);
        if (component->started_ && component->hasFixedUpdate_) forget(fixedUpdaters_, component);
        std::erase(unwoken_, component);
    }
    object->detachFromParent();
    std::erase(keptAlive_, object);
    std::erase(pendingDestroy_, object);
    if (object->sceneIndex_ < objects_.size() && objects_[object->sceneIndex_].get() == object)
        objects_[object->sceneIndex_].reset();
    needsCompact_ = true;
}

void Scene::flushDestroys() {
    while (!pendingDestroy_.empty()) {
        SceneObject* object = pendingDestroy_.front();
        destroyNow(object);  // removes it from pendingDestroy_
    }
    if (needsCompact_)
        compact();
    else if (hooksDropped_)
        compactHooks();
}

void Scene::compact() {
    std::erase(components_, nullptr);
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->sceneIndex_ = i;
    std::erase(spriteRenderers_, nullptr);
    for (size_t i = 0; i < spriteRenderers_.size(); ++i) spriteRenderers_[i]->sceneSpriteIndex_ = i;
    compactHooks();
    std::erase_if(objects_, [](const auto& o) { return !o; });
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->sceneIndex_ = i;
    needsCompact_ = false;
}

void Scene::compactHooks() {
    std::erase(updaters_, nullptr);
    std::erase(fixedUpdaters_, nullptr);
    hooksDropped_ = false;
}

void Scene::keepAlive(SceneObject* root) {
    if (!root) return;
    if (root->parent()) {
        log().warning("keep-alive applies to root objects; moving " + root->path() + " to the root");
        root->setParent(nullptr);
    }
    if (!isKeptAlive(root)) keptAlive_.push_back(root);
}

bool Scene::isKeptAlive(const SceneObject* object) const {
    while (object && object->parent()) object = object->parent();
    return std::find(keptAlive_.begin(), keptAlive_.end(), object) != keptAlive_.end();
}

void Scene::clearForLoad() {
    std::vector<SceneObject*> doomed;
    for (SceneObject* root : roots_)
        if (!isKeptAlive(root)) doomed.push_back(root);
    for (SceneObject* root : doomed) destroyNow(root);
    compact();
}

SceneObject* Scene::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o && o->tag_ == tag && o->activeInHierarchy() && !o->destroyRequested_) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> found;
    for (const auto& o : objects_)
        if (o && o->tag_ == tag && o->activeInHierarchy() && !o->destroyRequested_) found.push_back(o.get());
    return found;
}

SceneObject* Scene::findPath(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (SceneObject* root : roots_) {
        if (root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        if (SceneObject* found = root->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

SceneObject* Scene::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        SceneObject* found = findPath(nameOrPath);
        return found && found->activeInHierarchy() ? found : nullptr;
    }
    for (const auto& o : objects_)
        if (o && o->name() == nameOrPath && o->activeInHierarchy()) return o.get();
    return nullptr;
}

void Scene::runStarts() {
    // Only components still waiting are visited; those on inactive objects keep their place. Components
    // woken by a start are appended and wait for the next pass, as everything made during a frame does.
    // Most passes find nothing to do (the waiting ones sit on hidden panels): they are skipped until a
    // component is woken or a waiting one goes live.
    if (!startsPending_) return;
    startsPending_ = false;
    const size_t count = unstarted_.size();
    size_t kept = 0;
    std::vector<Handle> started;
    for (size_t i = 0; i < count; ++i) {
        const Handle h = unstarted_[i];
        auto* c = static_cast<Component*>(Object::resolve(h));
        if (!c || c->started_) continue;
        if (!c->live_) {
            unstarted_[kept++] = h;
            continue;
        }
        c->started_ = true;
        started.push_back(h);
        c->start();
    }
    unstarted_.erase(unstarted_.begin() + static_cast<std::ptrdiff_t>(kept),
                     unstarted_.begin() + static_cast<std::ptrdiff_t>(count));
    enlist(started);
}

void Scene::enlist(std::vector<Handle>& started) {
    std::vector<Component*> batch;
    for (const Handle& h : started)
        if (auto* c = static_cast<Component*>(Object::resolve(h))) batch.push_back(c);
    if (batch.empty()) return;
    auto byOrder = [](const Component* a, const Component* b) { return a->order_ < b->order_; };
    std::sort(batch.begin(), batch.end(), byOrder);
    for (std::vector<Component*>* list : {&updaters_, &fixedUpdaters_}) {
        std::erase(*list, nullptr);
        std::vector<Component*> merged;
        merged.reserve(list->size() + batch.size());
        std::merge(list->begin(), list->end(), batch.begin(), batch.end(), std::back_inserter(merged),
                   byOrder);
        list->swap(merged);
    }
}

bool Scene::runHook(std::vector<Component*>& list, void (Component::*hook)(), bool Component::*has) {
    bool dropped = false;
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = list[i];
        if (!c || !c->live_) continue;
        (c->*hook)();
        if (!(c->*has)) {
            list[i] = nullptr;
            dropped = true;
        }
    }
    return dropped;
}

// A component without the hook leaves its list on its first call: only the two short lists are compacted
// then, not every component and object of the scene.
void Scene::runFixedUpdates() {
    if (runHook(fixedUpdaters_, &Component::fixedUpdate, &Component::hasFixedUpdate_)) hooksDropped_ = true;
}

void Scene::runUpdates() {
    if (runHook(updaters_, &Component::update, &Component::hasUpdate_)) hooksDropped_ = true;
}

}  // namespace engine
