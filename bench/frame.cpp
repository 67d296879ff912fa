// Frame cost of the runtime core: many objects with every-frame components and a few timed sequences.
#include <benchmark/benchmark.h>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"

namespace {

// A small every-frame workload, like a tile that checks a flag and nudges itself.
class Spinner : public engine::Component {
  public:
    void update() override {
        angle_ += engine().time().deltaTime() * 90.0f;
        if (angle_ > 360.0f) angle_ -= 360.0f;
    }
    void fixedUpdate() override { ++steps_; }

  private:
    float angle_ = 0;
    int steps_ = 0;
};

class Pulse : public engine::Component {
  public:
    engine::Sequence beat() {
        for (;;) co_await engine::wait(0.25f);
    }
    void start() override { startSequence(beat()); }
};

void BM_Frame(benchmark::State& state) {
    engine::log().setEcho(false);
    engine::Engine engine(engine::Engine::Options{});
    const int roots = static_cast<int>(state.range(0));
    for (int i = 0; i < roots; ++i) {
        engine::SceneObject& root = engine.scene().create("Piece" + std::to_string(i));
        root.addComponent<Spinner>();
        for (int c = 0; c < 4; ++c) engine.scene().create("Tile", &root).addComponent<Spinner>();
        if (i % 10 == 0) root.addComponent<Pulse>();
    }
    engine.frame(1.0f / 60.0f);
    for (auto _ : state) engine.frame(1.0f / 60.0f);
    state.counters["objects"] = static_cast<double>(engine.scene().objectCount());
    state.counters["components"] = static_cast<double>(engine.scene().components().size());
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMicrosecond);

// Copying and destroying level-sized hierarchies, as a level load and teardown do.
void BM_CreateAndDestroy(benchmark::State& state) {
    engine::log().setEcho(false);
    engine::Engine engine(engine::Engine::Options{});
    for (auto _ : state) {
        engine::SceneObject& level = engine.scene().create("Level");
        for (int i = 0; i < 300; ++i) engine.scene().create("Tile", &level).addComponent<Spinner>();
        engine.frame(1.0f / 60.0f);
        engine.scene().destroy(&level);
        engine.frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_CreateAndDestroy)->Unit(benchmark::kMicrosecond);

}  // namespace
