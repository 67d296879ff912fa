// One level-sized scene run two ways: through our runtime (a whole Engine::frame with the physics system,
// trigger calls into components and two line casts per frame) and through Box2D alone doing the same work
// (same bodies, same fixed steps, same filter, buffered contacts, the same casts). The ratio of the two is
// what the runtime costs on top of Box2D.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/scene_object.hpp"
#include "support/yardstick.hpp"

namespace {

// A serpentine path: kRows rows of kCells cells, each cell a solid ground box with a trigger marker above
// it (600 static boxes). The runner crosses a row along the markers, then is put at the start of the next.
constexpr int kRows = 10;
// Also the distance the runner must cover: the cells are one unit wide and centred on x 0 to 29,
// so x beyond 30 means the row is done.
constexpr int kCells = 30;
// Wide enough to keep rows apart: the downward casts reach 2 below a row line, while the markers
// of the row below end 2.75 below it.
constexpr float kRowGap = 3;
constexpr float kSpeed = 5;
constexpr float kFrame = 1 / 60.f;
// Taken from the engine so that both worlds advance by the same step; the loops below divide frame
// time into steps of this length.
constexpr float kStep = engine::Time::kFixedStep;
// The half size is 0.4 and the Box2D ground tops lie 0.5 under the runner's centre, so it passes
// over them with a gap of 0.1.
constexpr float kRunnerSize = 0.8f;
// Markers are one unit apart and touch the runner while the centres are less than 0.4 + 0.25 =
// 0.65 apart, so midway between two cells the runner touches both.
constexpr float kMarkerSize = 0.5f;

// Height of the runner's centre and of the markers in a row; the ground centres lie one lower. Row
// 0 gives 1 and row 9 gives 28.
float rowY(int row) {
    return row * kRowGap + 1;
}

// ---- Through the runtime ----

class Runner : public engine::Component {
  public:
    uint32_t groundMask = 0;
    int64_t hits = 0;
    int64_t contacts = 0;

    void update() override {
        engine::Vec3 p = transform().position();
        // By x = 30 the runner's left edge is at 29.6, past the last marker's right edge at 29.25,
        // so the jump to the next row cuts no overlap short. After row 9 it goes back to row 0.
        if (p.x > kCells) {
            row_ = (row_ + 1) % kRows;
            p = {-0.5f, rowY(row_), 0};
            transform().setPosition(p);
        }
        engine::PhysicsWorld& world = engine::physics(engine());
        // A cast adds at most one hit, whatever it crosses: has_value() turns the optional result
        // into 0 or 1.
        hits += world.lineCast({p.x, p.y}, {p.x + 1, p.y}).has_value();
        hits += world.lineCast({p.x, p.y}, {p.x, p.y - 2}, groundMask).has_value();
    }
    // Entering and leaving count separately, to match the begin and end events that the Box2D
    // version counts.
    void onTriggerEnter(engine::Collider&) override { ++contacts; }
    void onTriggerExit(engine::Collider&) override { ++contacts; }

  private:
    int row_ = 0;
};

// Receives trigger calls on the marker's side as well, with a body small enough that the cost
// measured is that of the call.
class Marker : public engine::Component {
  public:
    void onTriggerEnter(engine::Collider&) override { ++calls; }
    void onTriggerExit(engine::Collider&) override { ++calls; }
    int calls = 0;
};

// The level and its runner through the runtime; returns the runner.
Runner& buildLevel(engine::Engine& engine) {
    const int ground = engine::Layers::id("Ground");
    engine::SceneObject& level = engine.scene().create("Level");
    for (int row = 0; row < kRows; ++row) {
        for (int cell = 0; cell < kCells; ++cell) {
            engine::SceneObject& tile = engine.scene().create("Ground", &level);
            tile.setLayer(ground);
            tile.transform().setPosition({float(cell), rowY(row) - 1, 0});
            tile.addComponent<engine::BoxCollider>();
            engine::SceneObject& marker = engine.scene().create("Marker", &level);
            marker.transform().setPosition({float(cell), rowY(row), 0});
            auto& box = marker.addComponent<engine::BoxCollider>();
            box.setSize({kMarkerSize, kMarkerSize});
            box.setTrigger(true);
            marker.addComponent<Marker>();
        }
    }
    engine::SceneObject& runnerObject = engine.scene().create("Runner");
    runnerObject.transform().setPosition({-0.5f, rowY(0), 0});
    runnerObject.addComponent<engine::Rigidbody>().setVelocity({kSpeed, 0});
    runnerObject.addComponent<engine::BoxCollider>().setSize({kRunnerSize, kRunnerSize});
    Runner& runner = runnerObject.addComponent<Runner>();
    // The mask has one bit per layer id, so the downward cast sees the ground alone and ignores
    // the markers and the runner.
    runner.groundMask = 1u << ground;
    return runner;
}

// Takes totals over the whole run; kAvgIterations divides them by the iteration count, so 1,200
// contacts in 600 frames are reported as 2.
void report(benchmark::State& state, int64_t contacts, int64_t hits) {
    state.counters["contacts/frame"] =
        benchmark::Counter(double(contacts), benchmark::Counter::kAvgIterations);
    state.counters["hits/frame"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
}

// Whole frames: the scene's every-frame work for 1,800 components comes on top of the physics.
void BM_RuntimeFrame(benchmark::State& state) {
    engine::log().setEcho(false);
    engine::Engine engine{engine::Engine::Options{}};
    Runner& runner = buildLevel(engine);
    // The row change and both casts happen inside the frame, in Runner::update, so nothing else is
    // needed in the loop.
    for (auto _ : state) engine.frame(kFrame);
    report(state, runner.contacts, runner.hits);
}
BENCHMARK(BM_RuntimeFrame);

// The physics system alone, driven like the engine drives it: the same work as BM_Box2dFrame. With
// camera:1 an unrelated object follows the runner by code every frame, as the game's camera does; any moved
// transform makes the next step or cast compare every collider's transform version.
void BM_RuntimePhysics(benchmark::State& state) {
    // Engine::frame is not called in this benchmark, so the loop itself does the row change and
    // the casts of Runner::update and keeps its own row and hit count. Contacts are still read
    // from the runner component.
    engine::log().setEcho(false);
    engine::Engine engine{engine::Engine::Options{}};
    Runner& runner = buildLevel(engine);
    engine::Transform& camera = engine.scene().create("Camera").transform();
    const bool moveCamera = state.range(0) != 0;
    engine::PhysicsWorld& world = engine::physics(engine);
    engine::Transform& t = runner.transform();
    double clock = 0;
    int row = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        clock += kFrame;
        // Time left over from a step is carried to the next frame, so the number of steps can
        // differ from frame to frame while the average rate stays right. The 1e-7 lets a step run
        // when rounding leaves the clock just short of it.
        while (clock + 1e-7 >= kStep) {
            clock -= kStep;
            world.fixedStep(kStep);
        }
        engine::Vec3 p = t.position();
        if (p.x > kCells) {
            row = (row + 1) % kRows;
            p = {-0.5f, rowY(row), 0};
            t.setPosition(p);
        }
        if (moveCamera) camera.setPosition({p.x, p.y, -10});
        hits += world.lineCast({p.x, p.y}, {p.x + 1, p.y}).has_value();
        hits += world.lineCast({p.x, p.y}, {p.x, p.y - 2}, runner.groundMask).has_value();
    }
    report(state, runner.contacts, hits);
}
BENCHMARK(BM_RuntimePhysics)->ArgName("camera")->Arg(0)->Arg(1);

// ---- Box2D alone ----

struct RawFixture {
    // Fixtures hold a plain pointer to one of these in their user data, so it must stay at the
    // same address for as long as they are looked up.
    int layer;
};

class RawCallbacks final : public b2ContactFilter, public b2ContactListener {
  public:
    struct Event {
        bool begin;
        b2Fixture* a;
        b2Fixture* b;
    };
    // Filled while the world steps and read afterwards; the caller must clear it after each step,
    // or old events would be counted again.
    std::vector<Event> events;

    // Two solid boxes are never paired, so the ground can't push or stop the runner; only pairs
    // with a sensor make contacts.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return a->IsSensor() || b->IsSensor(); }
    void BeginContact(b2Contact* c) override { events.push_back({true, c->GetFixtureA(), c->GetFixtureB()}); }
    void EndContact(b2Contact* c) override { events.push_back({false, c->GetFixtureA(), c->GetFixtureB()}); }
};

// Works only for fixtures whose user data was set to a RawFixture; one created without it would
// give a null pointer here.
int layerOf(b2Fixture* f) {
    return reinterpret_cast<RawFixture*>(f->GetUserData().pointer)->layer;
}

// Finds a fixture that contains the point. The world query reports fixtures by their bounding
// boxes, which may be larger than the shapes, so TestPoint decides. Returning true goes on with
// the search, false ends it.
class RawPoint final : public b2QueryCallback {
  public:
    RawPoint(uint32_t mask, b2Vec2 p) : mask_(mask), p_(p) {}
    bool ReportFixture(b2Fixture* f) override {
        if (!((mask_ >> layerOf(f)) & 1u) || !f->TestPoint(p_)) return true;
        found = f;
        return false;
    }
    b2Fixture* found = nullptr;

  private:
    uint32_t mask_;
    b2Vec2 p_;
};

class RawRay final : public b2RayCastCallback {
  public:
    explicit RawRay(uint32_t mask) : mask_(mask) {}
    // Returning -1 skips a fixture of an unwanted layer and leaves the ray as it is. Returning the
    // fraction shortens the ray to this hit, so later reports can only be nearer: after a hit at
    // 0.6, one at 0.3 replaces it, and the last one found is the nearest.
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
        if (!((mask_ >> layerOf(f)) & 1u)) return -1;
        found = f;
        return fraction;
    }
    b2Fixture* found = nullptr;

  private:
    uint32_t mask_;
};

// A Box2D ray does not report a polygon that it starts inside, so the start point is tested first,
// and the ray is cast only when no wanted fixture contains it.
bool rawCast(b2World& world, b2Vec2 from, b2Vec2 to, uint32_t mask) {
    RawPoint inside(mask, from);
    b2AABB box;
    box.lowerBound = from - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = from + b2Vec2(b2_linearSlop, b2_linearSlop);
    world.QueryAABB(&inside, box);
    if (inside.found) return true;
    RawRay ray(mask);
    world.RayCast(&ray, from, to);
    return ray.found != nullptr;
}

void BM_Box2dFrame(benchmark::State& state) {
    constexpr int kGround = 8;
    b2World world(b2Vec2(0, 0));
    RawCallbacks callbacks;
    world.SetContactFilter(&callbacks);
    world.SetContactListener(&callbacks);
    // Two entries per cell and one for the runner: 2 * 10 * 30 + 1 = 601. The full size is set up
    // front because fixtures point into the vector, and growing it would leave those pointers
    // dangling.
    std::vector<RawFixture> layers(2 * kRows * kCells + 1);
    size_t next = 0;
    auto addBox = [&](b2BodyType type, b2Vec2 at, float size, bool sensor, int layer) {
        b2BodyDef def;
        def.type = type;
        def.position = at;
        def.fixedRotation = true;
        def.allowSleep = false;
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(size / 2, size / 2);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.isSensor = sensor;
        fixture.density = 1;
        layers[next].layer = layer;
        // Hands out the entry just filled and moves on to the next, so each call to addBox uses
        // one slot and the number of calls must not exceed the vector's size.
        fixture.userData.pointer = reinterpret_cast<uintptr_t>(&layers[next++]);
        // Box2D copies the shape into the fixture, so the local shape and definitions may go out
        // of scope afterwards.
        body->CreateFixture(&fixture);
        return body;
    };
    for (int row = 0; row < kRows; ++row) {
        for (int cell = 0; cell < kCells; ++cell) {
            addBox(b2_staticBody, {float(cell), rowY(row) - 1}, 1, false, kGround);
            addBox(b2_staticBody, {float(cell), rowY(row)}, kMarkerSize, true, 0);
        }
    }
    b2Body* runner = addBox(b2_dynamicBody, {-0.5f, rowY(0)}, kRunnerSize, false, 0);
    // Set once and kept: there is no gravity or damping, solid pairs are filtered out, and moving
    // the body with SetTransform leaves its velocity alone.
    runner->SetLinearVelocity({kSpeed, 0});

    double clock = 0;
    int row = 0;
    int64_t contacts = 0;
    int64_t hits = 0;
    for (auto _ : state) {
        clock += kFrame;
        while (clock + 1e-7 >= kStep) {
            clock -= kStep;
            world.Step(kStep, 8, 3);
            for (const auto& e : callbacks.events) contacts += (e.a && e.b) ? 1 : 0;
            callbacks.events.clear();
        }
        b2Vec2 p = runner->GetPosition();
        if (p.x > kCells) {
            row = (row + 1) % kRows;
            p = {-0.5f, rowY(row)};
            // The move itself raises no events; the overlap with the first marker of the new row
            // is reported by the next step.
            runner->SetTransform(p, 0);
        }
        // The mask leaves out layer 2 alone. The runner's own fixture is on layer 0 and surrounds
        // p, so this cast is answered by the point test and adds one hit every frame.
        hits += rawCast(world, p, p + b2Vec2(1, 0), ~(1u << 2));
        hits += rawCast(world, p, p - b2Vec2(0, 2), 1u << kGround);
    }
    state.counters["contacts/frame"] =
        benchmark::Counter(double(contacts), benchmark::Counter::kAvgIterations);
    state.counters["hits/frame"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Box2dFrame);
ARROWDASH_YARDSTICK("BM_RuntimePhysics/camera:0", "BM_Box2dFrame");
ARROWDASH_YARDSTICK("BM_RuntimePhysics/camera:1", "BM_Box2dFrame");
ARROWDASH_YARDSTICK("BM_RuntimeFrame", "BM_Box2dFrame");

// ---- One line cast ----

void BM_RuntimeLineCast(benchmark::State& state) {
    engine::log().setEcho(false);
    engine::Engine engine{engine::Engine::Options{}};
    for (int cell = 0; cell < 600; ++cell) {
        engine::SceneObject& tile = engine.scene().create("Tile");
        // Integer division picks the row and the remainder the column, giving 20 rows of 30: cell
        // 65 lands at x 5, y 6.
        tile.transform().setPosition({float(cell % kCells), float(cell / kCells) * kRowGap, 0});
        tile.addComponent<engine::BoxCollider>().setTrigger(cell % 2 == 0);
    }
    engine::PhysicsWorld& world = engine::physics(engine);
    float x = 0;
    for (auto _ : state) {
        // Sweeps the start along the bottom row in steps of 0.1 and returns to 0 once past 30, so
        // successive casts start at different places.
        x = x > kCells ? 0 : x + 0.1f;
        benchmark::DoNotOptimize(world.lineCast({x, 0.3f}, {x + 1, 0.3f}));
    }
}
BENCHMARK(BM_RuntimeLineCast);

void BM_Box2dLineCast(benchmark::State& state) {
    b2World world(b2Vec2(0, 0));
    // One entry serves all the fixtures, since they share layer 0.
    RawFixture layer{0};
    for (int cell = 0; cell < 600; ++cell) {
        b2BodyDef def;
        def.position = {float(cell % kCells), float(cell / kCells) * kRowGap};
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.isSensor = cell % 2 == 0;
        fixture.userData.pointer = reinterpret_cast<uintptr_t>(&layer);
        // The box enters the broad-phase as soon as its fixture is created, so the casts below
        // need no world step first.
        body->CreateFixture(&fixture);
    }
    float x = 0;
    for (auto _ : state) {
        x = x > kCells ? 0 : x + 0.1f;
        // Height 0.3 runs through the bottom row, whose boxes span y from -0.5 to 0.5 and meet
        // edge to edge. A start at x 12.4 is inside the box of cell 12, so the point test answers;
        // only starts beyond 29.5 go on to the ray, and those hit nothing.
        benchmark::DoNotOptimize(rawCast(world, {x, 0.3f}, {x + 1, 0.3f}, ~(1u << 2)));
    }
}
BENCHMARK(BM_Box2dLineCast);
ARROWDASH_YARDSTICK("BM_RuntimeLineCast", "BM_Box2dLineCast");

}  // namespace
