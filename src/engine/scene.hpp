#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.hpp"

namespace engine {

class SpriteRenderer;

class Component;
class Engine;
class SceneObject;

/// Every live scene object and the lifecycle lists of their components. Owned by the Engine.
/// Objects are created here and destroyed through here; a plain destroy waits for the end of the frame.
class Scene {
  public:
    explicit Scene(Engine& engine) : engine_(engine) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// A new empty object, at the root or under `parent`.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    /// Destroys `object` and its children at the end of this frame.
    void destroy(SceneObject* object);
    /// Destroys `object` after `seconds` of game time.
    void destroy(SceneObject* object, float seconds);
    /// Destroys `object` and its children now. Not for use on the object whose code is running.
    void destroyImmediate(SceneObject* object);
    /// Keeps a root object (and its children) alive when another scene is loaded.
    void keepAlive(SceneObject* root);
    bool isKeptAlive(const SceneObject* object) const;

    /// The first active object with `tag`, in creation order, or nullptr.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    /// An active object by name, or by path from a root ("Canvas/Panel/Text"); nullptr when there is none.
    SceneObject* find(std::string_view nameOrPath) const;
    /// An object by path from a root, active or not.
    SceneObject* findPath(std::string_view path) const;

    const std::vector<SceneObject*>& roots() const { return roots_; }
    size_t objectCount() const { return objects_.size(); }

    /// While a build is open, new components wait to be woken until the outermost build ends, so that a
    /// template copy or a scene built by code has every object and field in place before any `awake`.
    void beginBuild() { ++buildDepth_; }
    void endBuild();

    /// Every live component in creation order (entries may be null after an immediate destroy).
    const std::vector<Component*>& components() const { return components_; }
    /// The sprite renderers among them, in the same order (entries may be null likewise): what the sprite
    /// draw list walks each frame instead of every component.
    const std::vector<SpriteRenderer*>& spriteRenderers() const { return spriteRenderers_; }

    // Frame phases, called by the Engine.
    void runStarts();
    void runFixedUpdates();
    void runUpdates();
    void flushDestroys();
    /// Destroys everything not kept alive (a scene load).
    void clearForLoad();

    Engine& engine() const { return engine_; }

    // Used by SceneObject.
    void registerComponent(Component* component);
    /// A woken component that has not started went live: the next start pass has work.
    void noteStartable() { startsPending_ = true; }
    /// Counts changes of any object's own active flag or parent: a walk down the hierarchy that knows a
    /// parent's state as of one count needs no walk up while the count stays the same.
    uint64_t hierarchyChanges() const { return hierarchyChanges_; }
    void noteHierarchyChange() { ++hierarchyChanges_; }
    /// How many live-state refreshes are under way (a hook inside one may start another).
    int refreshing() const { return refreshing_; }
    struct Refreshing {
        explicit Refreshing(Scene& scene) : scene_(scene) { ++scene_.refreshing_; }
        ~Refreshing() { --scene_.refreshing_; }
        Refreshing(const Refreshing&) = delete;
        Refreshing& operator=(const Refreshing&) = delete;
        Scene& scene_;
    };
    void addRoot(SceneObject* object);
    void removeRoot(SceneObject* object);

  private:
    void destroyNow(SceneObject* object);
    void wake(Component* component);
    void compact();
    void compactHooks();
    /// Calls `hook` on the started, live components of `list` (those added meanwhile wait for the next
    /// pass) and drops those that turn out to have none. Returns whether any was dropped.
    static bool runHook(std::vector<Component*>& list, void (Component::*hook)(), bool Component::*has);
    /// Adds components that have just started to the hook lists, keeping registration order.
    void enlist(std::vector<Handle>& started);

    Engine& engine_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> components_;
    std::vector<SpriteRenderer*> spriteRenderers_;
    // The started components still taking every-frame / every-step calls, in registration order (null:
    // dropped). Components that never start (hidden panels, the map while a level runs) cost nothing.
    std::vector<Component*> updaters_;
    std::vector<Component*> fixedUpdaters_;
    std::vector<Component*> unwoken_;
    std::vector<Handle> unstarted_;  // woken, start not yet run: only these are visited by runStarts
    // False while every entry of unstarted_ is known to wait on an inactive object: the pass is skipped.
    bool startsPending_ = false;
    uint64_t hierarchyChanges_ = 0;
    int refreshing_ = 0;
    std::vector<SceneObject*> pendingDestroy_;
    std::vector<SceneObject*> keptAlive_;
    uint64_t nextOrder_ = 0;
    int buildDepth_ = 0;
    bool needsCompact_ = false;  // objects or components were destroyed
    bool hooksDropped_ = false;  // entries of the hook lists were blanked
};

}  // namespace engine
