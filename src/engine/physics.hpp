#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/layers.hpp"
#include "engine/object.hpp"
#include "engine/vec.hpp"

class b2Body;
class b2Fixture;
class b2PolygonShape;
class b2World;

namespace engine {

class Collider;
class Rigidbody;
class ComponentRegistry;

/// An axis-aligned box in world units: its centre and its full width and height.
struct Bounds {
    Vec2 center;
    Vec2 size;
};

/// The closest collider a line cast met: where (world units) and how far along the line (0 at the start,
/// 1 at the end).
struct RaycastHit {
    Collider* collider = nullptr;
    Vec2 point;
    float fraction = 0;
};

/// The 2D physics of the scene: one Box2D world with no gravity, a collision matrix between layers, contact
/// calls after each step and line casts. Created on first use through `physics(engine)`; lives as long as the
/// engine. Main thread only; game code never runs inside Box2D's step, so every call here is allowed from any
/// component hook, contact calls included.
class PhysicsWorld : public EngineSystem {
  public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    /// Whether colliders on layers `a` and `b` (0..31) meet; every pair does until told otherwise.
    /// Takes effect for touching pairs at the next step (a pair that stops meeting reports its end).
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    /// The closest collider of an active object on a layer in `layerMask` that the segment from `from` to
    /// `to` (world units) meets, triggers included, with every transform as it stands now. A collider holding
    /// `from` is hit at fraction 0. Objects waiting for their destroy are left out.
    std::optional<RaycastHit> lineCast(Vec2 from, Vec2 to, uint32_t layerMask = Layers::defaultCastMask());

    /// Colliders in the world now (on active objects, enabled).
    size_t colliderCount() const { return colliders_.size(); }
    /// Box2D bodies in the world: one per Rigidbody, one per group of static colliders.
    size_t bodyCount() const;

    /// Called by the engine once per physics step.
    void fixedStep(float seconds) override;

  private:
    friend class Collider;
    friend class Rigidbody;
    class Callbacks;

    /// The static colliders that share one static body: those on the children of one object (a level's
    /// arrows, hazards, diamonds…) and on that object itself. The body stands at the world's origin and each
    /// fixture holds its collider's outline in world units, so a collider moves without the others; the
    /// group is looked at only when something under its owner changed.
    struct StaticGroup {
        Handle owner;
        uint64_t key = 0;  // the owner's handle as one number
        size_t index = 0;  // in groups_
        b2Body* body = nullptr;
        std::vector<Collider*> members;
        std::vector<Collider*> loose;  // members that moved to another parent: looked at on every push
        unsigned ownerVersion = 0;     // the owner's version and changedBelow when last looked at
        uint64_t ownerChangedBelow = 0;
        bool orphaned = false;  // its owner is gone: every member is looked at on every push
    };

    struct ContactEvent {
        bool begin;
        Handle a, b;
        uint32_t visitA, visitB;
    };

    void add(Collider& collider);
    void remove(Collider& collider);
    void add(Rigidbody& body);
    void remove(Rigidbody& body);

    StaticGroup& groupFor(SceneObject& owner);
    void join(StaticGroup& group, Collider& collider);
    void leave(StaticGroup& group, Collider& collider);
    void syncGroup(StaticGroup& group);
    void pushTransforms(bool checkLayers);
    /// lineCast's walk of the broad phase, transforms already pushed.
    std::optional<RaycastHit> cast(Vec2 from, Vec2 to, uint32_t layerMask);
    void pullTransforms();
    void dispatchContacts();
    void deliver(const ContactEvent& event, bool toA);
    static Collider* present(Handle handle, uint32_t visit);
    void record(bool begin, b2Fixture* a, b2Fixture* b);

    std::unique_ptr<Callbacks> callbacks_;
    std::unique_ptr<b2World> world_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> riders_;  // colliders on a Rigidbody's body
    // In creation order, so broad-phase updates come in the same order on every run and platform.
    std::vector<std::unique_ptr<StaticGroup>> groups_;
    std::unordered_map<uint64_t, size_t> groupIndex_;  // the owner's handle → index in groups_
    /// The roots above the groups' owners as the last look at every group found them: while none of them
    /// moved or had anything below it move, and no group came, went or has members looked at apart, no
    /// group has anything to do.
    struct GroupRoot {
        Handle root;
        unsigned version = 0;
        uint64_t changedBelow = 0;
    };
    std::vector<GroupRoot> groupRoots_;
    bool groupsChanged_ = true;
    bool groupsStill() const;
    void noteGroupRoots();
    std::vector<ContactEvent> events_;
    std::array<uint32_t, Layers::kCount> matrix_;
    uint64_t syncedChanges_ = 0;  // Transform::changeCount() when every body last matched its transform

    /// Counts the changes to what a line cast meets: a step, a body or fixture made, moved, reshaped or
    /// gone.
    void changed() { ++changes_; }
    uint64_t changes_ = 0;
    /// The last cast and its answer: the same cast again, with nothing changed since (the world, nor any
    /// object's layer, destroy or parent), has the same answer (the game and its look-ahead helpers cast the
    /// same line in a frame).
    struct LastCast {
        Vec2 from, to;
        uint32_t mask = 0;
        uint64_t changes = 0, filterChanges = 0;
        std::optional<RaycastHit> hit;
    };
    std::optional<LastCast> lastCast_;
};

/// The physics world of `engine`, created on first use.
PhysicsWorld& physics(Engine& engine);

enum class BodyType { Dynamic, Kinematic, Static };

/// Makes its object a physics body: dynamic (moved by its velocity, no gravity, never asleep, rotation left
/// to the game), kinematic or static. Colliders on the same object ride on it. The object's transform is
/// pushed to the body before each step when it changed, and a moving body's position comes back after it.
class Rigidbody final : public Component {
  public:
    BodyType bodyType() const { return type_; }
    /// Allowed at any time; touching pairs that can no longer meet report their end after the next step.
    void setBodyType(BodyType type);
    bool isKinematic() const { return type_ == BodyType::Kinematic; }
    /// True makes the body kinematic, false dynamic.
    void setKinematic(bool kinematic) { setBodyType(kinematic ? BodyType::Kinematic : BodyType::Dynamic); }

    /// Linear velocity in world units per second (zero for a static body in the world).
    Vec2 velocity() const;
    /// Box2D moves a body at most 2 units per step: speeds above 100 units per second are clipped.
    void setVelocity(Vec2 velocity);

    void onEnable() override;
    void onDisable() override;
    void describe(nlohmann::json& node) const override;

  private:
    friend class Collider;
    friend class PhysicsWorld;

    void leaveWorld();

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    BodyType type_ = BodyType::Dynamic;
    Vec2 velocity_;
    unsigned syncedVersion_ = 0;
    Vec2 syncedPosition_;
    size_t index_ = 0;
    bool misplaced_ = false;  // its transform was refused and that was logged
};

/// A shape on its object that takes part in contacts and line casts. Solid colliders only meet triggers,
/// and a pair needs a dynamic body on one side. A pair's start and end call onTriggerEnter / onTriggerExit on
/// the active components of both objects after the step, in the order they happened; a collider that has
/// left by then (or whose object waits for its destroy) gets and causes no more calls. Without a Rigidbody
/// on its object it stands on a static body shared with the colliders of its siblings. It is in the world
/// while it is enabled and its object is active; leaving that way ends its pairs without exit calls.
class Collider : public Component {
  public:
    bool isTrigger() const { return trigger_; }
    /// Allowed at any time. Re-creates the shape: a pair already touching ends, and after the next step its
    /// exit calls come, then a fresh start if the pair still meets under the new mode.
    void setTrigger(bool trigger);

    /// The world box around the collider as its object stands now (Box2D's polygon skin included).
    Bounds bounds() const;
    /// The body it rides on, or nullptr when it has a static body of its own or is out of the world.
    Rigidbody* attachedRigidbody() const { return rider_; }

    void onEnable() override;
    void onDisable() override;
    void describe(nlohmann::json& node) const override;

  protected:
    /// Writes the outline in the body's frame for an object of lossy scale `scale`.
    virtual void buildShape(b2PolygonShape& shape, Vec2 scale) const = 0;
    /// Re-reads the outline after a change of the subclass's geometry; keeps touching pairs touching.
    void reshape();

  private:
    friend class PhysicsWorld;
    friend class Rigidbody;

    void enterWorld();
    void leaveWorld();
    void createFixture();
    void syncLayer();
    /// Brings the shape up to date with the transform; true when a grouped collider's outline changed (its
    /// group's body then has to refresh its broad-phase boxes).
    bool syncTransform();
    /// Writes the outline into `shape`: in the body's frame on a Rigidbody, in world units in a group.
    void outline(b2PolygonShape& shape) const;

    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    Rigidbody* rider_ = nullptr;
    PhysicsWorld::StaticGroup* group_ = nullptr;
    bool trigger_ = false;
    bool wanted_ = false;  // between onEnable and onDisable
    uint32_t visit_ = 0;   // counts entries into the world, so stale contact events are recognised
    unsigned syncedVersion_ = 0;
    Vec2 builtScale_;
    int builtLayer_ = 0;  // the layer its pairs were last filtered by
    size_t index_ = 0;
    size_t memberIndex_ = 0;  // in its group's members, or in the world's riders
    bool loose_ = false;      // in its group's loose list
    bool misplaced_ = false;  // its transform was refused and that was logged
};

/// A rectangle collider: `size` in world units at scale 1, centred at `offset` in the object's frame (both
/// scaled by the object's lossy scale). Changes keep touching pairs touching where the shapes still meet.
class BoxCollider final : public Collider {
  public:
    Vec2 size() const { return size_; }
    /// Sizes below 0.001 (or not finite) count as 0.001, sizes above 1e4 as 1e4.
    void setSize(Vec2 size);
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 offset);

    void describe(nlohmann::json& node) const override;

  protected:
    void buildShape(b2PolygonShape& shape, Vec2 scale) const override;

  private:
    Vec2 size_{1, 1};
    Vec2 offset_;
};

/// Registers "Rigidbody" and "BoxCollider" for templates.
void registerPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
