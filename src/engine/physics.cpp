#include "engine/physics.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <box2d/box2d.h>
#include <nlohmann/json.hpp>

#include "engine/content_limits.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/templates.hpp"

// Box2D times each step and island with the system clock to fill b2World::GetProfile, which the game never
// reads; those clock reads were a tenth of a headless frame. These definitions stand in for the library's own
// (its calls go through the dynamic symbol table, and a static Box2D finds them here first).
b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
    return 0;
}

namespace engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kMinSize = 0.001f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// A full extent Box2D can take: a zero scale (an object shrunk away) still leaves a valid sliver, and a
// scale that blows the size up stops at the largest size content may have.
float safeExtent(float extent) {
    if (!std::isfinite(extent)) return kMinSize;
    return std::clamp(extent, kMinSize, static_cast<float>(limits::kMaxSize));
}

float safeOffset(float offset) {
    if (!std::isfinite(offset)) return 0;
    const auto bound = static_cast<float>(limits::kMaxCoordinate);
    return std::clamp(offset, -bound, bound);
}

// Layers outside 0..31 (an object given a bad number) behave as the default layer.
int layerIndex(int layer) {
    return layer >= 0 && layer < Layers::kCount ? layer : 0;
}

Collider* colliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

// An object whose destroy has been asked for takes no more part in contacts or casts.
bool leaving(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o->destroyRequested()) return true;
    return false;
}

b2Vec2 worldPosition(const Transform& transform) {
    const Vec3 p = transform.position();
    return {p.x, p.y};
}

float worldAngle(const Transform& transform) {
    return transform.eulerZ() * kDegToRad;
}

Vec2 lossyScale2(const Transform& transform) {
    const Vec3 s = transform.lossyScale();
    return {s.x, s.y};
}

// Box2D asserts on a position or angle that is not finite, and its broad phase breaks down far out: such a
// transform never reaches it.
bool usable(const Transform& transform) {
    const Vec3 p = transform.position();
    return isPlaceable(p.x, p.y) && std::isfinite(transform.eulerZ());
}

// Logs what happens to a `what` whose transform physics cannot take, once per stretch of bad transforms
// (`reported` remembers).
void reportUnusable(const Transform& transform, const char* what, const char* outcome, bool& reported) {
    if (reported) return;
    reported = true;
    const Vec3 p = transform.position();
    log().error("physics: " + transform.object().path() + ": a " + what + " cannot stand at (" +
                std::to_string(p.x) + ", " + std::to_string(p.y) + ") turned " +
                std::to_string(transform.eulerZ()) + " (positions are finite, within ±1e6); " + outcome);
}

constexpr const char* kKeptOut = "it stays out of the physics world";
constexpr const char* kLeftBehind = "physics leaves it where it last was";

b2BodyType toBox2d(BodyType type) {
    switch (type) {
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
        case BodyType::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

const char* bodyTypeName(BodyType type) {
    switch (type) {
        case BodyType::Kinematic:
            return "kinematic";
        case BodyType::Static:
            return "static";
        case BodyType::Dynamic:
            break;
    }
    return "dynamic";
}

// What a line cast may hit: colliders on a layer of the mask whose objects are staying.
struct CastFilter {
    uint32_t mask;
    bool operator()(b2Fixture* fixture) const {
        const Collider* c = colliderOf(fixture);
        return ((mask >> layerIndex(c->object().layer())) & 1u) && !leaving(c->object());
    }
};

// The first accepted fixture that holds a point.
class PointQuery final : public b2QueryCallback {
  public:
    PointQuery(const CastFilter& accept, b2Vec2 point) : accept_(accept), point_(point) {}
    bool ReportFixture(b2Fixture* fixture) override {
        if (!accept_(fixture) || !fixture->TestPoint(point_)) return true;
        found = fixture;
        return false;
    }
    b2Fixture* found = nullptr;

  private:
    const CastFilter& accept_;
    b2Vec2 point_;
};

// Both in one walk of the broad phase along the line: the first accepted fixture that holds the start point
// (Box2D's ray misses a polygon it starts in), else the closest accepted fixture the line crosses. Every
// fixture holding the start overlaps the line wherever it is clipped, so the walk meets all of them, in the
// order a point query would; a hit is made as Box2D's own world ray cast makes it.
class LineQuery {
  public:
    LineQuery(const b2BroadPhase& broadPhase, const CastFilter& accept, b2Vec2 start)
        : broadPhase_(broadPhase), accept_(accept), start_(start) {}

    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
        const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase_.GetUserData(proxyId));
        b2Fixture* fixture = proxy->fixture;
        if (!accept_(fixture)) return -1.0f;
        if (fixture->TestPoint(start_)) {
            inside = fixture;
            return 0.0f;  // the walk ends: this is the answer
        }
        b2RayCastOutput output;
        if (!fixture->RayCast(&output, input, proxy->childIndex)) return input.maxFraction;
        const float fraction = output.fraction;
        const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
        hit = RaycastHit{colliderOf(fixture), {point.x, point.y}, fraction};
        return fraction;  // clip the line: later hits can only be closer
    }

    b2Fixture* inside = nullptr;
    std::optional<RaycastHit> hit;

  private:
    const b2BroadPhase& broadPhase_;
    const CastFilter& accept_;
    b2Vec2 start_;
};

}  // namespace

// ---- PhysicsWorld ----

// The world's filter and listener. Box2D calls these inside Step and inside fixture/body changes; they only
// read colliders and queue events, never touch the world.
class PhysicsWorld::Callbacks final : public b2ContactFilter, public b2ContactListener {
  public:
    explicit Callbacks(PhysicsWorld& world) : world_(world) {}

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        // Solid pairs never meet: the game wants neither a response nor a call for them.
        if (!a->IsSensor() && !b->IsSensor()) return false;
        return world_.layersCollide(colliderOf(a)->object().layer(), colliderOf(b)->object().layer());
    }
    void BeginContact(b2Contact* contact) override {
        world_.record(true, contact->GetFixtureA(), contact->GetFixtureB());
    }
    void EndContact(b2Contact* contact) override {
        world_.record(false, contact->GetFixtureA(), contact->GetFixtureB());
    }

  private:
    PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld()
    : callbacks_(std::make_unique<Callbacks>(*this)), world_(std::make_unique<b2World>(b2Vec2(0, 0))) {
    matrix_.fill(~0u);
    world_->SetContactFilter(callbacks_.get());
    world_->SetContactListener(callbacks_.get());
}

PhysicsWorld::~PhysicsWorld() {
    // Components normally leave first (the engine destroys the scene before its systems); any still here
    // must not touch the dead world.
    for (Collider* c : colliders_) {
        c->fixture_ = nullptr;
        c->body_ = nullptr;
        c->rider_ = nullptr;
        c->group_ = nullptr;
    }
    for (Rigidbody* r : bodies_) r->body_ = nullptr;
}

PhysicsWorld& physics(Engine& engine) {
    if (PhysicsWorld* existing = engine.system<PhysicsWorld>()) return *existing;
    return engine.addSystem(std::make_unique<PhysicsWorld>());
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount) {
        log().error("physics: layer collision " + std::to_string(a) + "/" + std::to_string(b) +
                    ": layers are 0 to 31");
        return;
    }
    const uint32_t bitA = 1u << a, bitB = 1u << b;
    matrix_[a] = collide ? (matrix_[a] | bitB) : (matrix_[a] & ~bitB);
    matrix_[b] = collide ? (matrix_[b] | bitA) : (matrix_[b] & ~bitA);
    for (Collider* c : colliders_) c->fixture_->Refilter();
}

size_t PhysicsWorld::bodyCount() const {
    return static_cast<size_t>(world_->GetBodyCount());
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    return (matrix_[layerIndex(a)] >> layerIndex(b)) & 1u;
}

void PhysicsWorld::add(Collider& collider) {
    collider.index_ = colliders_.size();
    colliders_.push_back(&collider);
}

void PhysicsWorld::remove(Collider& collider) {
    Collider* last = colliders_.back();
    colliders_[collider.index_] = last;
    last->index_ = collider.index_;
    colliders_.pop_back();
}

void PhysicsWorld::add(Rigidbody& body) {
    body.index_ = bodies_.size();
    bodies_.push_back(&body);
}

void PhysicsWorld::remove(Rigidbody& body) {
    Rigidbody* last = bodies_.back();
    bodies_[body.index_] = last;
    last->index_ = body.index_;
    bodies_.pop_back();
}

PhysicsWorld::StaticGroup& PhysicsWorld::groupFor(SceneObject& owner) {
    const Handle handle = owner.handle();
    const uint64_t key = (static_cast<uint64_t>(handle.generation) << 32) | handle.index;
    auto it = groupIndex_.find(key);
    if (it != groupIndex_.end()) return *groups_[it->second];
    auto group = std::make_unique<StaticGroup>();
    group->owner = handle;
    group->key = key;
    const b2BodyDef def;  // static, at the origin
    group->body = world_->CreateBody(&def);
    group->ownerVersion = owner.transform().version();
    group->ownerChangedBelow = owner.transform().changedBelow();
    group->index = groups_.size();
    groupIndex_.emplace(key, group->index);
    groups_.push_back(std::move(group));
    groupsChanged_ = true;
    return *groups_.back();
}

void PhysicsWorld::join(StaticGroup& group, Collider& collider) {
    collider.group_ = &group;
    collider.memberIndex_ = group.members.size();
    collider.loose_ = false;
    group.members.push_back(&collider);
}

void PhysicsWorld::leave(StaticGroup& group, Collider& collider) {
    Collider* last = group.members.back();
    group.members[collider.memberIndex_] = last;
    last->memberIndex_ = collider.memberIndex_;
    group.members.pop_back();
    if (collider.loose_) std::erase(group.loose, &collider);
    collider.group_ = nullptr;
    groupsChanged_ = true;
    if (!group.members.empty()) return;
    world_->DestroyBody(group.body);
    groupIndex_.erase(group.key);
    const size_t index = group.index;
    if (index + 1 != groups_.size()) {
        groups_[index] = std::move(groups_.back());
        groups_[index]->index = index;
        groupIndex_[groups_[index]->key] = index;
    }
    groups_.pop_back();
}

void PhysicsWorld::syncGroup(StaticGroup& group) {
    const auto* owner = static_cast<const SceneObject*>(Object::resolve(group.owner));
    if (!owner) group.orphaned = true;
    bool moved = false;
    if (group.orphaned) {
        for (Collider* c : group.members) moved |= c->syncTransform();
    } else if (const Transform& t = owner->transform();
               t.version() != group.ownerVersion || t.changedBelow() != group.ownerChangedBelow) {
        group.ownerVersion = t.version();
        group.ownerChangedBelow = t.changedBelow();
        for (Collider* c : group.members) {
            moved |= c->syncTransform();
            // One that moved to another parent is no longer seen through this owner.
            if (!c->loose_ && c->object().parent() != owner && &c->object() != owner) {
                c->loose_ = true;
                group.loose.push_back(c);
            }
        }
    } else {
        for (Collider* c : group.loose) moved |= c->syncTransform();
    }
    // Moving the body to where it stands refreshes the broad-phase boxes of the outlines that changed.
    if (moved) {
        group.body->SetTransform(b2Vec2_zero, 0);
        changed();
    }
}

void PhysicsWorld::record(bool begin, b2Fixture* a, b2Fixture* b) {
    const Collider* ca = colliderOf(a);
    const Collider* cb = colliderOf(b);
    events_.push_back({begin, ca->handle(), cb->handle(), ca->visit_, cb->visit_});
}

void PhysicsWorld::pushTransforms(bool checkLayers) {
    if (checkLayers) {
        // Only pairs that exist can be wrong after a layer change (new ones read layers as they form), and
        // every pair involves a body: its contact list is all there is to check.
        for (Rigidbody* r : bodies_) {
            for (b2ContactEdge* e = r->body_->GetContactList(); e; e = e->next) {
                colliderOf(e->contact->GetFixtureA())->syncLayer();
                colliderOf(e->contact->GetFixtureB())->syncLayer();
            }
        }
    }
    const uint64_t changes = Transform::changeCount();
    if (changes == syncedChanges_) return;
    for (Rigidbody* r : bodies_) {
        const Transform& t = r->transform();
        const unsigned version = t.version();
        if (version == r->syncedVersion_) continue;
        if (!usable(t)) {
            reportUnusable(t, "body", kLeftBehind, r->misplaced_);
            continue;
        }
        r->misplaced_ = false;
        r->syncedVersion_ = version;
        const b2Vec2 p = worldPosition(t);
        r->body_->SetTransform(p, worldAngle(t));
        r->syncedPosition_ = {p.x, p.y};
        changed();
    }
    for (Collider* c : riders_) c->syncTransform();
    if (!groupsStill()) {
        for (size_t i = 0; i < groups_.size(); ++i) syncGroup(*groups_[i]);
        noteGroupRoots();
    }
    syncedChanges_ = changes;
}

bool PhysicsWorld::groupsStill() const {
    if (groupsChanged_) return false;
    for (const GroupRoot& r : groupRoots_) {
        const auto* root = static_cast<const SceneObject*>(Object::resolve(r.root));
        if (!root || root->parent() || root->transform().version() != r.version ||
            root->transform().changedBelow() != r.changedBelow)
            return false;
    }
    return true;
}

void PhysicsWorld::noteGroupRoots() {
    groupRoots_.clear();
    groupsChanged_ = false;
    for (const auto& group : groups_) {
        const auto* owner = static_cast<const SceneObject*>(Object::resolve(group->owner));
        // An orphaned group and members apart from their owner are looked at on every push.
        if (!owner || group->orphaned || !group->loose.empty()) {
            groupsChanged_ = true;
            return;
        }
        const SceneObject* root = owner;
        while (root->parent()) root = root->parent();
        const bool known = std::any_of(groupRoots_.begin(), groupRoots_.end(),
                                       [&](const GroupRoot& r) { return r.root == root->handle(); });
        if (!known)
            groupRoots_.push_back(
                {root->handle(), root->transform().version(), root->transform().changedBelow()});
    }
}

void PhysicsWorld::pullTransforms() {
    for (Rigidbody* r : bodies_) {
        if (r->type_ == BodyType::Static) continue;
        const b2Vec2 p = r->body_->GetPosition();
        if (p.x == r->syncedPosition_.x && p.y == r->syncedPosition_.y) continue;
        Transform& t = r->transform();
        t.setPosition({p.x, p.y, t.position().z});
        r->syncedPosition_ = {p.x, p.y};
        r->syncedVersion_ = t.version();
    }
    // Nothing else ran since the push: every body matches its transform again.
    syncedChanges_ = Transform::changeCount();
}

void PhysicsWorld::fixedStep(float seconds) {
    pushTransforms(true);
    world_->Step(seconds, kVelocityIterations, kPositionIterations);
    changed();
    pullTransforms();
    dispatchContacts();
}

void PhysicsWorld::dispatchContacts() {
    // By index: calls may queue more events (a trigger switch ends its pairs), which run in this pass too.
    for (size_t i = 0; i < events_.size(); ++i) {
        const ContactEvent event = events_[i];
        deliver(event, true);
        deliver(event, false);
    }
    events_.clear();
}

Collider* PhysicsWorld::present(Handle handle, uint32_t visit) {
    auto* c = static_cast<Collider*>(Object::resolve(handle));
    return c && c->fixture_ && c->visit_ == visit && !leaving(c->object()) ? c : nullptr;
}

void PhysicsWorld::deliver(const ContactEvent& event, bool toA) {
    const Handle self = toA ? event.a : event.b;
    const Handle other = toA ? event.b : event.a;
    const uint32_t selfVisit = toA ? event.visitA : event.visitB;
    const uint32_t otherVisit = toA ? event.visitB : event.visitA;
    Collider* receiver = present(self, selfVisit);
    if (!receiver || !present(other, otherVisit)) return;
    // Handles, not pointers: any call may destroy components, objects or either collider.
    std::vector<Handle> targets;
    targets.reserve(receiver->object().components().size());
    for (const auto& c : receiver->object().components()) targets.push_back(c->handle());
    for (const Handle& h : targets) {
        Collider* otherCollider = present(other, otherVisit);
        if (!otherCollider || !present(self, selfVisit)) return;
        auto* component = static_cast<Component*>(Object::resolve(h));
        if (!component || !component->isActiveAndEnabled()) continue;
        if (event.begin) {
            component->onTriggerEnter(*otherCollider);
        } else {
            component->onTriggerExit(*otherCollider);
        }
    }
}

std::optional<RaycastHit> PhysicsWorld::lineCast(Vec2 from, Vec2 to, uint32_t layerMask) {
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y)) {
        log().error("physics: line cast with a point that is not a finite number");
        return std::nullopt;
    }
    // Casts see objects where the game has put them, even between steps.
    pushTransforms(false);
    if (lastCast_ && lastCast_->from == from && lastCast_->to == to && lastCast_->mask == layerMask &&
        lastCast_->changes == changes_ && lastCast_->filterChanges == SceneObject::filterChangeCount())
        return lastCast_->hit;
    lastCast_ =
        LastCast{from, to, layerMask, changes_, SceneObject::filterChangeCount(), cast(from, to, layerMask)};
    return lastCast_->hit;
}

std::optional<RaycastHit> PhysicsWorld::cast(Vec2 from, Vec2 to, uint32_t layerMask) {
    const CastFilter accepts{layerMask};

    const b2Vec2 start(from.x, from.y);
    if (from == to) {
        // No line to walk: only a fixture holding the point.
        PointQuery inside(accepts, start);
        b2AABB box;
        box.lowerBound = start - b2Vec2(b2_linearSlop, b2_linearSlop);
        box.upperBound = start + b2Vec2(b2_linearSlop, b2_linearSlop);
        world_->QueryAABB(&inside, box);
        if (inside.found) return RaycastHit{colliderOf(inside.found), from, 0.0f};
        return std::nullopt;
    }
    const b2BroadPhase& broadPhase = world_->GetContactManager().m_broadPhase;
    LineQuery line(broadPhase, accepts, start);
    b2RayCastInput input;
    input.p1 = start;
    input.p2 = b2Vec2(to.x, to.y);
    input.maxFraction = 1.0f;
    broadPhase.RayCast(&line, input);
    if (line.inside) return RaycastHit{colliderOf(line.inside), from, 0.0f};
    return line.hit;
}

// ---- Rigidbody ----

void Rigidbody::setBodyType(BodyType type) {
    if (type == type_) return;
    type_ = type;
    if (!body_) return;
    body_->SetType(toBox2d(type));
    world_->changed();
    if (type == BodyType::Static)
        engine().motion().stopFollowing(object());
    else
        engine().motion().follow(object());
}

Vec2 Rigidbody::velocity() const {
    if (!body_) return velocity_;
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody::setVelocity(Vec2 velocity) {
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y)) {
        log().error("physics: " + object().path() + ": a velocity that is not a finite number is ignored");
        return;
    }
    velocity_ = velocity;
    if (body_) body_->SetLinearVelocity({velocity.x, velocity.y});
}

void Rigidbody::onEnable() {
    if (!usable(transform())) {
        // It joins no world now; colliders on the object then stand on bodies of their own (checked too).
        reportUnusable(transform(), "body", kKeptOut, misplaced_);
        return;
    }
    misplaced_ = false;
    world_ = &physics(engine());
    b2BodyDef def;
    def.type = toBox2d(type_);
    def.position = worldPosition(transform());
    def.angle = worldAngle(transform());
    def.linearVelocity = {velocity_.x, velocity_.y};
    def.fixedRotation = true;
    def.allowSleep = false;
    def.gravityScale = 0;
    body_ = world_->world_->CreateBody(&def);
    syncedVersion_ = transform().version();
    syncedPosition_ = {def.position.x, def.position.y};
    world_->add(*this);
    world_->changed();
    // What moves in the steps is drawn between them.
    if (type_ != BodyType::Static) engine().motion().follow(object());
    // Colliders that came first stood on static bodies of their own; they move onto this one.
    for (Collider* c : object().getComponents<Collider>()) {
        if (c->fixture_ && !c->rider_) {
            c->leaveWorld();
            c->enterWorld();
        }
    }
}

void Rigidbody::onDisable() {
    engine().motion().stopFollowing(object());
    leaveWorld();
}

void Rigidbody::leaveWorld() {
    if (!body_) return;
    velocity_ = velocity();
    std::vector<Collider*> riders;
    for (Collider* c : object().getComponents<Collider>())
        if (c->rider_ == this) riders.push_back(c);
    for (Collider* c : riders) c->leaveWorld();
    world_->world_->DestroyBody(body_);
    body_ = nullptr;
    world_->remove(*this);
    world_->changed();
    // Colliders that stay in the world fall back to static bodies of their own.
    for (Collider* c : riders)
        if (c->wanted_ && c->isActiveAndEnabled()) c->enterWorld();
}

void Rigidbody::describe(nlohmann::json& node) const {
    const Vec2 v = velocity();
    node["rigidbody"] = {{"bodyType", bodyTypeName(type_)}, {"velocity", {v.x, v.y}}};
}

// ---- Collider ----

void Collider::onEnable() {
    wanted_ = true;
    enterWorld();
}

void Collider::onDisable() {
    wanted_ = false;
    leaveWorld();
}

void Collider::enterWorld() {
    if (fixture_) return;
    Rigidbody* rider = nullptr;
    for (Rigidbody* r : object().getComponents<Rigidbody>()) {
        if (r->body_) {
            rider = r;
            break;
        }
    }
    if (!rider && !usable(transform())) {
        reportUnusable(transform(), "collider", kKeptOut, misplaced_);
        return;
    }
    misplaced_ = false;
    world_ = &physics(engine());
    ++visit_;
    rider_ = rider;
    if (rider_) {
        body_ = rider_->body_;
        memberIndex_ = world_->riders_.size();
        world_->riders_.push_back(this);
    } else {
        SceneObject* parent = object().parent();
        world_->join(world_->groupFor(parent ? *parent : object()), *this);
        body_ = group_->body;
    }
    syncedVersion_ = transform().version();
    createFixture();
    world_->add(*this);
}

void Collider::leaveWorld() {
    if (!fixture_) return;
    // Box2D reports the ends of touching pairs here; they are dropped at dispatch, as this visit is over.
    body_->DestroyFixture(fixture_);
    world_->changed();
    if (rider_) {
        Collider* last = world_->riders_.back();
        world_->riders_[memberIndex_] = last;
        last->memberIndex_ = memberIndex_;
        world_->riders_.pop_back();
    } else {
        world_->leave(*group_, *this);
    }
    fixture_ = nullptr;
    body_ = nullptr;
    rider_ = nullptr;
    world_->remove(*this);
}

void Collider::outline(b2PolygonShape& shape) const {
    buildShape(shape, builtScale_);
    if (rider_) return;
    // The vertices Box2D would compute for a body of its own at this place, so contacts and casts see the
    // same numbers.
    const b2Transform xf(worldPosition(transform()), b2Rot(worldAngle(transform())));
    for (int32 i = 0; i < shape.m_count; ++i) {
        shape.m_vertices[i] = b2Mul(xf, shape.m_vertices[i]);
        shape.m_normals[i] = b2Mul(xf.q, shape.m_normals[i]);
    }
    shape.m_centroid = b2Mul(xf, shape.m_centroid);
}

void Collider::createFixture() {
    b2PolygonShape shape;
    builtScale_ = lossyScale2(transform());
    outline(shape);
    b2FixtureDef def;
    def.shape = &shape;
    def.isSensor = trigger_;
    def.density = 1;
    def.friction = 0;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    builtLayer_ = object().layer();
    fixture_ = body_->CreateFixture(&def);
    world_->changed();
}

void Collider::setTrigger(bool trigger) {
    if (trigger == trigger_) return;
    trigger_ = trigger;
    if (!fixture_) return;
    // A new fixture, not a flag flip: touching pairs end now and meet again under the new mode.
    body_->DestroyFixture(fixture_);
    world_->changed();
    createFixture();
}

void Collider::syncLayer() {
    if (object().layer() == builtLayer_) return;
    builtLayer_ = object().layer();
    fixture_->Refilter();
}

bool Collider::syncTransform() {
    const unsigned version = transform().version();
    if (version == syncedVersion_) return false;
    if (rider_) {
        syncedVersion_ = version;
        if (lossyScale2(transform()) != builtScale_) reshape();
        return false;
    }
    if (!usable(transform())) {
        reportUnusable(transform(), "collider", kLeftBehind, misplaced_);
        return false;
    }
    misplaced_ = false;
    syncedVersion_ = version;
    // Edited in place so that contacts survive; the group's body refreshes the broad phase.
    builtScale_ = lossyScale2(transform());
    outline(*static_cast<b2PolygonShape*>(fixture_->GetShape()));
    return true;
}

void Collider::reshape() {
    if (!fixture_) return;
    if (!rider_ && !usable(transform())) return;  // left where it was; the next push says so
    builtScale_ = lossyScale2(transform());
    // The shape is edited in place so that contacts survive; moving the body to where it is refreshes its
    // broad-phase boxes.
    outline(*static_cast<b2PolygonShape*>(fixture_->GetShape()));
    if (body_->GetType() == b2_dynamicBody) body_->ResetMassData();
    body_->SetTransform(body_->GetPosition(), body_->GetAngle());
    world_->changed();
}

Bounds Collider::bounds() const {
    b2PolygonShape shape;
    buildShape(shape, lossyScale2(transform()));
    const b2Transform xf(worldPosition(transform()), b2Rot(worldAngle(transform())));
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    const b2Vec2 c = box.GetCenter();
    const b2Vec2 e = box.GetExtents();
    return {{c.x, c.y}, {2 * e.x, 2 * e.y}};
}

void Collider::describe(nlohmann::json& node) const {
    node["collider"]["trigger"] = trigger_;
}

// ---- BoxCollider ----

void BoxCollider::setSize(Vec2 size) {
    size_ = {safeExtent(size.x), safeExtent(size.y)};
    reshape();
}

void BoxCollider::setOffset(Vec2 offset) {
    offset_ = offset;
    reshape();
}

void BoxCollider::buildShape(b2PolygonShape& shape, Vec2 scale) const {
    const float hx = safeExtent(size_.x * std::abs(scale.x)) * 0.5f;
    const float hy = safeExtent(size_.y * std::abs(scale.y)) * 0.5f;
    shape.SetAsBox(hx, hy, b2Vec2(safeOffset(offset_.x * scale.x), safeOffset(offset_.y * scale.y)), 0);
}

void BoxCollider::describe(nlohmann::json& node) const {
    Collider::describe(node);
    node["collider"]["size"] = {size_.x, size_.y};
    node["collider"]["offset"] = {offset_.x, offset_.y};
}

// ---- Templates ----

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody", [](Rigidbody& body, const FieldReader& fields) {
        if (fields.has("bodyType")) {
            const std::string type = fields.string("bodyType", "dynamic");
            if (type == "dynamic") {
                body.setBodyType(BodyType::Dynamic);
            } else if (type == "kinematic") {
                body.setBodyType(BodyType::Kinematic);
            } else if (type == "static") {
                body.setBodyType(BodyType::Static);
            } else {
                fields.error("field 'bodyType' must be \"dynamic\", \"kinematic\" or \"static\", not \"" +
                             type + "\"");
            }
        }
        const Vec3 v = fields.vec3("velocity", {}, Quantity::Speed);
        body.setVelocity({v.x, v.y});
    });
    registry.add<BoxCollider>("BoxCollider", [](BoxCollider& box, const FieldReader& fields) {
        const Vec3 size = fields.vec3("size", {1, 1}, Quantity::Size);
        box.setSize({size.x, size.y});
        const Vec3 offset = fields.vec3("offset", {}, Quantity::Position);
        box.setOffset({offset.x, offset.y});
        box.setTrigger(fields.boolean("trigger", false));
    });
}

}  // namespace engine
