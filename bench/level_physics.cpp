// A headless frame of the real game on a real level (levels 1, 72 and 144 entered from the map), beside Box2D
// alone stepping the same bodies: the level's colliders as they stand two seconds into the run, the
// character's collider moved along the path it took in the game, the same fixed steps at 60 frames a second,
// the same filter and buffered contacts. Once with a static body per collider (how a scene of separate
// objects is usually put into Box2D), once with every static collider as a fixture of one body: the floor of
// what stepping the level can cost.
// The game's frame is measured twice over the same run. BM_LevelFrameReplayed is the game as a player meets
// it: the taps come from the run's recording (a replay of the autoplayed run, fed in as a player's taps
// land), so the frame holds the game's own work, its look-ahead included, and the recorder's. BM_LevelFrame
// has the autoplay player (a testing tool) casting its own lines ahead to time the taps: the frame of the
// campaign check. Both time every frame from two seconds into the run to the one that books the finish;
// entering from the map and what follows the finish (the next level is built a moment later) stay out.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "autoplay/replay_player.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/rules/progress.hpp"
#include "scenes/scenes.hpp"
#include "support/yardstick.hpp"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmupFrames = 120;
constexpr int kPathFrames = 1800;

bool gameOverShown() {
    UIManager* screens = UIManager::_instance.get();
    return screens && screens->GameOverShownPanel && screens->GameOverShownPanel->activeInHierarchy();
}

/// True while `level` is still under way in `engine` (not finished, no game over).
bool underWay(Engine& engine, int level) {
    return !gameOverShown() && engine.settings().getInt(progress::kValuePlayLevel) == level - 1 &&
           PlayerController::_instance.get();
}

Engine::Options inMemory() {
    Engine::Options o;
    o.dataDir.clear();
    // As the headless checks run a frame (the campaign check, a replay's check, the board's judge): nothing
    // is drawn, so the drawn motion is not placed. A drawn frame adds its placement (README).
    o.placesDrawnMotion = false;
    return o;
}

/// The game with `level` entered from the map and the autoplay player taking the taps.
struct PlayedLevel {
    explicit PlayedLevel(int level) : level(level), engine(inMemory()) {
        log().setEcho(false);
        installDesktopServices(engine);
        registerGame(engine);
        enter();
    }
    void enter() {
        enterLevelFromMap(engine, level);
        autoplay(engine).setEnabled(true);
        for (int i = 0; i < kWarmupFrames; ++i) engine.frame(kFrame);
    }
    bool running() { return underWay(engine, level); }
    int level;
    Engine engine;
};

/// A box collider as Box2D sees it: the body's place and turn, the fixture's half extents and centre.
struct RawBox {
    b2Vec2 position;
    float angle = 0;
    float hx = 0, hy = 0;
    b2Vec2 center;
    bool sensor = false;
    int layer = 0;
};

RawBox rawBox(const BoxCollider& box) {
    const Transform& t = box.transform();
    const Vec3 p = t.position();
    const Vec3 s = t.lossyScale();
    RawBox raw;
    raw.position = {p.x, p.y};
    raw.angle = t.eulerZ() * 3.14159265358979f / 180;
    raw.hx = std::max(0.001f, box.size().x * std::abs(s.x)) / 2;
    raw.hy = std::max(0.001f, box.size().y * std::abs(s.y)) / 2;
    raw.center = {box.offset().x * s.x, box.offset().y * s.y};
    raw.sensor = box.isTrigger();
    raw.layer = box.object().layer();
    return raw;
}

void collectStatics(const SceneObject& object, std::vector<RawBox>& out) {
    if (!object.activeInHierarchy()) return;
    for (const BoxCollider* box : object.getComponents<BoxCollider>())
        if (box->isActiveAndEnabled() && !box->attachedRigidbody()) out.push_back(rawBox(*box));
    for (const SceneObject* child : object.children()) collectStatics(*child, out);
}

/// What Box2D alone is given: the level's static colliders, the character's collider, the path the
/// character took frame by frame, and the layer matrix.
struct LevelSnapshot {
    std::vector<RawBox> statics;
    RawBox runner;
    std::vector<b2Vec2> path;
    std::vector<b2Vec2> velocity;
    std::array<uint32_t, Layers::kCount> matrix{};
};

LevelSnapshot snapshot(int level) {
    PlayedLevel game(level);
    LevelSnapshot shot;
    for (const SceneObject* root : game.engine.scene().roots()) collectStatics(*root, shot.statics);
    PhysicsWorld& world = physics(game.engine);
    for (int a = 0; a < Layers::kCount; ++a)
        for (int b = 0; b < Layers::kCount; ++b)
            if (world.layersCollide(a, b)) shot.matrix[a] |= 1u << b;
    for (int i = 0; i < kPathFrames && game.running(); ++i) {
        PlayerController* player = PlayerController::_instance.get();
        const BoxCollider* box = player->object().getComponent<BoxCollider>();
        if (i == 0) shot.runner = rawBox(*box);
        const Vec3 p = player->transform().position();
        const Vec2 v = player->object().getComponent<Rigidbody>()->velocity();
        shot.path.push_back({p.x, p.y});
        shot.velocity.push_back({v.x, v.y});
        game.engine.frame(kFrame);
    }
    return shot;
}

const LevelSnapshot& snapshotOf(int level) {
    static std::map<int, LevelSnapshot> shots;
    auto it = shots.find(level);
    if (it == shots.end()) it = shots.emplace(level, snapshot(level)).first;
    return it->second;
}

/// The autoplayed run of `level` as the game recorded it, up to the level's finish.
const Replay& recordingOf(int level) {
    static std::map<int, Replay> recordings;
    auto it = recordings.find(level);
    if (it != recordings.end()) return it->second;
    PlayedLevel game(level);
    while (game.running()) game.engine.frame(kFrame);
    return recordings.emplace(level, runRecorder(game.engine).replay()).first->second;
}

/// The same run of `level` played again from its recording, in a fresh engine each time it starts.
struct ReplayedLevel {
    explicit ReplayedLevel(int level) : level(level), recording(recordingOf(level)) { start(); }
    void start() {
        engine.reset();  // one game at a time: its screens are the ones the checks look at
        engine = std::make_unique<Engine>(inMemory());
        log().setEcho(false);
        installDesktopServices(*engine);
        registerGame(*engine);
        runRecorder(*engine).knownContent(recording.content);
        uint64_t frames = 0;
        if (const auto why = startReplay(*engine, recording, kFrame, frames)) {
            std::fprintf(stderr, "level %d: %s\n", level, why->c_str());
            std::abort();
        }
        for (int i = 0; i < kWarmupFrames; ++i) engine->frame(kFrame);
    }
    bool running() { return underWay(*engine, level); }
    int level;
    const Replay& recording;
    std::unique_ptr<Engine> engine;
};

// ---- Through the game ----

void BM_LevelFrame(benchmark::State& state) {
    PlayedLevel game(static_cast<int>(state.range(0)));
    int64_t frames = 0;
    for (auto _ : state) {
        game.engine.frame(kFrame);
        ++frames;
        if (!game.running()) {
            state.PauseTiming();
            game.enter();
            state.ResumeTiming();
        }
    }
    state.counters["colliders"] = static_cast<double>(physics(game.engine).colliderCount());
}
BENCHMARK(BM_LevelFrame)->Arg(1)->Arg(72)->Arg(144)->Unit(benchmark::kMicrosecond);

void BM_LevelFrameReplayed(benchmark::State& state) {
    ReplayedLevel game(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        game.engine->frame(kFrame);
        if (!game.running()) {
            state.PauseTiming();
            // The autoplayed run finished the level: so must its replay.
            if (gameOverShown()) state.SkipWithError("the replay fell where the recorded run went on");
            game.start();
            state.ResumeTiming();
        }
    }
    state.counters["colliders"] = static_cast<double>(physics(*game.engine).colliderCount());
}
BENCHMARK(BM_LevelFrameReplayed)->Arg(1)->Arg(72)->Arg(144)->Unit(benchmark::kMicrosecond);

// ---- Box2D alone ----

class RawCallbacks final : public b2ContactFilter, public b2ContactListener {
  public:
    explicit RawCallbacks(const std::array<uint32_t, Layers::kCount>& matrix) : matrix_(matrix) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (!a->IsSensor() && !b->IsSensor()) return false;
        const int la = static_cast<int>(a->GetUserData().pointer);
        const int lb = static_cast<int>(b->GetUserData().pointer);
        return (matrix_[la] >> lb) & 1u;
    }
    void BeginContact(b2Contact* c) override { events.push_back({true, c->GetFixtureA(), c->GetFixtureB()}); }
    void EndContact(b2Contact* c) override { events.push_back({false, c->GetFixtureA(), c->GetFixtureB()}); }
    struct Event {
        bool begin;
        b2Fixture* a;
        b2Fixture* b;
    };
    std::vector<Event> events;

  private:
    const std::array<uint32_t, Layers::kCount>& matrix_;
};

b2FixtureDef fixtureDef(const RawBox& box, b2PolygonShape& shape) {
    b2FixtureDef def;
    def.shape = &shape;
    def.isSensor = box.sensor;
    def.density = 1;
    def.friction = 0;
    def.userData.pointer =
        static_cast<uintptr_t>(box.layer < 0 || box.layer >= Layers::kCount ? 0 : box.layer);
    return def;
}

/// The level in a bare Box2D world; `oneBody` puts every static collider on a single body.
struct RawLevel {
    RawLevel(const LevelSnapshot& shot, bool oneBody) : callbacks(shot.matrix), world(b2Vec2(0, 0)) {
        world.SetContactFilter(&callbacks);
        world.SetContactListener(&callbacks);
        b2BodyDef groundDef;
        b2Body* ground = oneBody ? world.CreateBody(&groundDef) : nullptr;
        for (const RawBox& box : shot.statics) {
            b2PolygonShape shape;
            if (oneBody) {
                const b2Transform xf(box.position, b2Rot(box.angle));
                shape.SetAsBox(box.hx, box.hy, b2Mul(xf, box.center), box.angle);
                const b2FixtureDef def = fixtureDef(box, shape);
                ground->CreateFixture(&def);
            } else {
                b2BodyDef bodyDef;
                bodyDef.position = box.position;
                bodyDef.angle = box.angle;
                shape.SetAsBox(box.hx, box.hy, box.center, 0);
                const b2FixtureDef def = fixtureDef(box, shape);
                world.CreateBody(&bodyDef)->CreateFixture(&def);
            }
        }
        b2BodyDef runnerDef;
        runnerDef.type = b2_dynamicBody;
        runnerDef.position = shot.path.front();
        runnerDef.fixedRotation = true;
        runnerDef.allowSleep = false;
        runnerDef.gravityScale = 0;
        runner = world.CreateBody(&runnerDef);
        b2PolygonShape shape;
        shape.SetAsBox(shot.runner.hx, shot.runner.hy, shot.runner.center, 0);
        const b2FixtureDef def = fixtureDef(shot.runner, shape);
        runner->CreateFixture(&def);
    }
    RawCallbacks callbacks;
    b2World world;
    b2Body* runner = nullptr;
};

void runRaw(benchmark::State& state, bool oneBody) {
    const LevelSnapshot& shot = snapshotOf(static_cast<int>(state.range(0)));
    RawLevel level(shot, oneBody);
    float clock = 0;
    size_t frame = 0;
    int64_t contacts = 0;
    for (auto _ : state) {
        clock += kFrame;
        while (clock + 1e-7f >= Time::kFixedStep) {
            clock -= Time::kFixedStep;
            level.runner->SetTransform(shot.path[frame], 0);
            level.runner->SetLinearVelocity(shot.velocity[frame]);
            level.world.Step(Time::kFixedStep, 8, 3);
            contacts += static_cast<int64_t>(level.callbacks.events.size());
            level.callbacks.events.clear();
        }
        frame = (frame + 1) % shot.path.size();
    }
    state.counters["colliders"] = static_cast<double>(shot.statics.size() + 1);
    state.counters["contacts/frame"] =
        benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}

void BM_LevelBox2d(benchmark::State& state) {
    runRaw(state, false);
}
BENCHMARK(BM_LevelBox2d)->Arg(1)->Arg(72)->Arg(144)->Unit(benchmark::kMicrosecond);

void BM_LevelBox2dOneBody(benchmark::State& state) {
    runRaw(state, true);
}
BENCHMARK(BM_LevelBox2dOneBody)->Arg(1)->Arg(72)->Arg(144)->Unit(benchmark::kMicrosecond);

ARROWDASH_YARDSTICK("BM_LevelFrameReplayed/1", "BM_LevelBox2d/1");
ARROWDASH_YARDSTICK("BM_LevelFrameReplayed/72", "BM_LevelBox2d/72");
ARROWDASH_YARDSTICK("BM_LevelFrameReplayed/144", "BM_LevelBox2d/144");
ARROWDASH_YARDSTICK("BM_LevelFrameReplayed/1", "BM_LevelBox2dOneBody/1");
ARROWDASH_YARDSTICK("BM_LevelFrameReplayed/72", "BM_LevelBox2dOneBody/72");
ARROWDASH_YARDSTICK("BM_LevelFrameReplayed/144", "BM_LevelBox2dOneBody/144");
ARROWDASH_YARDSTICK("BM_LevelFrame/1", "BM_LevelBox2d/1");
ARROWDASH_YARDSTICK("BM_LevelFrame/72", "BM_LevelBox2d/72");
ARROWDASH_YARDSTICK("BM_LevelFrame/144", "BM_LevelBox2d/144");
ARROWDASH_YARDSTICK("BM_LevelFrame/1", "BM_LevelBox2dOneBody/1");
ARROWDASH_YARDSTICK("BM_LevelFrame/72", "BM_LevelBox2dOneBody/72");
ARROWDASH_YARDSTICK("BM_LevelFrame/144", "BM_LevelBox2dOneBody/144");

}  // namespace
