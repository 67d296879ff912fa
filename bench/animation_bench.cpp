// Costs of the animation and sprite paths per frame: evaluating many animators, and building the draw list.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/animation.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"

namespace {

namespace fs = std::filesystem;

// A throw-away content folder: one controller shaped like the runner's, and two sprites (headers only).
class BenchAssets {
  public:
    // The process id in the folder name keeps two benches running at once apart. Both subfolders
    // must exist before the writes below, because an ofstream creates a file but not its parent
    // directories.
    BenchAssets() : root_(fs::temp_directory_path() / ("arrowdash-bench-" + std::to_string(getpid()))) {
        fs::create_directories(root_ / "resources" / "Animations");
        fs::create_directories(root_ / "sprites");
        pngHeader("Arrow", 64, 64);
        pngHeader("Diamond", 50, 100);
        // The stream is a temporary, so the file is flushed and closed when this statement ends.
        // The sprite track names the two PNGs written above, and "Body" and "Step" must match the
        // child object and the action that the benchmark sets up.
        std::ofstream(root_ / "resources" / "Animations" / "Bench.json") << R"({
          "parameters": [{"name": "Jump", "type": "trigger"}, {"name": "Grounded", "type": "bool", "default": true}],
          "layers": [{"default": "Run", "states": [
            {"name": "Run", "tag": "Ground", "length": 0.5, "loop": true,
             "tracks": [{"target": "Body", "property": "scale", "keys": [[0, 1, 1], [0.25, 1.2, 0.8], [0.5, 1, 1]]},
                        {"target": "Body", "property": "offset", "keys": [[0, 0, 0], [0.25, 0, 0.1], [0.5, 0, 0]]}],
             "events": [[0.25, "Step"]]},
            {"name": "Jump", "tag": "Air", "length": 0.4,
             "tracks": [{"target": "Body", "property": "rotation", "keys": [[0, 0], [0.4, 360]]},
                        {"target": "Body", "property": "sprite", "keys": [[0, "Arrow"], [0.2, "Diamond"]]}]}],
            "transitions": [{"from": "Run", "to": "Jump", "conditions": [{"param": "Jump"}]},
                            {"from": "Jump", "to": "Run", "exitTime": 1,
                             "conditions": [{"param": "Grounded", "equals": true}]}]}]})";
    }
    // The error_code overload reports a failed removal through ec instead of throwing out of the
    // destructor.
    ~BenchAssets() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

  private:
    // Writes the 8-byte PNG signature, the IHDR chunk's length and type, then width and height as
    // four bytes each, high byte first: 100 becomes 0, 0, 0, 100. The file ends there, without
    // pixel data.
    void pngHeader(const std::string& name, unsigned width, unsigned height) {
        std::ofstream out(root_ / "sprites" / (name + ".png"), std::ios::binary);
        const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};
        out.write(reinterpret_cast<const char*>(head), sizeof head);
        for (unsigned v : {width, height})
            for (int shift = 24; shift >= 0; shift -= 8) out.put(static_cast<char>((v >> shift) & 0xff));
    }
    fs::path root_;
};

// The folder is made on the first call, shared by both benchmarks, and removed when the static is
// destroyed at normal exit.
const BenchAssets& assets() {
    static const BenchAssets made;
    return made;
}

engine::Engine::Options options() {
    engine::Engine::Options o;
    o.assetsDir = assets().root();
    return o;
}

class StepListener : public engine::Component {
  public:
    // The action name matches the event at 0.25 in the "Run" state.
    void awake() override {
        defineAction("Step", [this] { ++steps; });
    }
    int steps = 0;
};

// One frame with N runners animating; every fourth one jumps now and then.
void BM_AnimatorsFrame(benchmark::State& state) {
    engine::log().setEcho(false);
    engine::Engine engine(options());
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        engine::SceneObject& root = engine.scene().create("Runner");
        // The controller's tracks target "Body", so the child needs exactly this name.
        engine::SceneObject& body = engine.scene().create("Body", &root);
        body.addComponent<engine::SpriteRenderer>().setSprite("Arrow");
        root.addComponent<StepListener>();
        auto& animator = root.addComponent<engine::Animator>();
        animator.setController("Animations/Bench");
        animators.push_back(&animator);
    }
    uint64_t frame = 0;
    for (auto _ : state) {
        // At 1/60 s a frame this is every half second of game time, first on frame 30. With 10
        // runners, indexes 0, 4 and 8 get the trigger.
        if (++frame % 30 == 0)
            for (size_t i = 0; i < animators.size(); i += 4) animators[i]->setTrigger("Jump");
        engine.frame(1.0f / 60);
    }
    // One item is one runner advanced by one frame.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorsFrame)->Arg(10)->Arg(100)->Arg(1000);

// The draw list of a level-sized grid of tiles, about a third of them in view.
void BM_SpriteDrawList(benchmark::State& state) {
    engine::log().setEcho(false);
    engine::Engine engine(options());
    auto& camera = engine.scene().create("Camera").addComponent<engine::Camera>();
    // The cast truncates, so a count that is not a square gives a smaller grid; 1024 gives 32 by
    // 32.
    const int side = static_cast<int>(std::sqrt(static_cast<double>(state.range(0))));
    for (int i = 0; i < side * side; ++i) {
        engine::SceneObject& tile = engine.scene().create("Tile");
        // Column is i % side and row is i / side, shifted by half the side to centre the grid: a
        // side of 10 spans -5 to 4.
        tile.transform().setLocalPosition(
            {static_cast<float>(i % side) - side / 2.0f, static_cast<float>(i / side) - side / 2.0f});
        auto& renderer = tile.addComponent<engine::SpriteRenderer>();
        renderer.setSprite(i % 2 ? "Arrow" : "Diamond");
        // Orders cycle 0, 1, 2 while sprites alternate, so six consecutive tiles cover every
        // pairing of the two.
        renderer.setOrder(i % 3);
    }
    // Only building the list is timed. The scene stays unchanged between passes, and DoNotOptimize
    // keeps the unused result from being optimised away.
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::spriteDrawList(engine, camera, engine::Camera::kPortraitAspect));
    // Counts the tiles really created, which can be fewer than the argument.
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_SpriteDrawList)->Arg(100)->Arg(1024)->Arg(4096);

}  // namespace
