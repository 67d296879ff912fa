// Costs of the widget layer on a screen the size of the level map: laying out and hit-testing 144 level
// buttons (each with a label and a lock cover) on pages in a scroll view, and parsing rich-text labels.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/widgets.hpp"

namespace {

using namespace engine;

// Together these make 6 x 4 x 6 = 144 level buttons.
constexpr int kPages = 6;
constexpr int kColumns = 4;
constexpr int kRows = 6;

// Adds the RectTransform itself, so the object must not have been given one already. The returned
// reference lets the scroll view take the placed rectangle as its content.
RectTransform& place(SceneObject& object, Rect at) {
    auto& rect = object.addComponent<RectTransform>();
    rect.placeTopLeft(at);
    return rect;
}

// The scene shared by the two map benchmarks. The engine takes its options at construction, hence
// the lambda, and is ready before the constructor body fills its scene.
struct LevelMap {
    Engine engine{[] {
        Engine::Options options;
        options.dataDir.clear();
        return options;
    }()};

    LevelMap() {
        log().setEcho(false);
        Scene& scene = engine.scene();
        SceneObject& canvas = scene.create("Canvas");
        canvas.addComponent<Canvas>();
        SceneObject& view = scene.create("Map", &canvas);
        place(view, {0, 200, 1080, 1520});
        view.addComponent<Image>();
        auto& scroll = view.addComponent<ScrollRect>();
        SceneObject& pages = scene.create("Pages", &view);
        // The content is 6480 wide, six pages side by side in a view 1080 wide, so at this
        // starting position just the first page lies within the view.
        scroll.setContent(&place(pages, {0, 0, 1080.0f * kPages, 1520}));
        int level = 1;
        for (int page = 0; page < kPages; ++page) {
            SceneObject& pageObject = scene.create("Page" + std::to_string(page), &pages);
            place(pageObject, {1080.0f * page, 0, 1080, 1520});
            for (int row = 0; row < kRows; ++row) {
                // The level number advances with the column and is not reset per row or page, so
                // it runs from 1 to 144. The last column ends at 60 + 3 * 250 + 210 = 1020, inside
                // the page's 1080.
                for (int column = 0; column < kColumns; ++column, ++level) {
                    SceneObject& button = scene.create("Level" + std::to_string(level), &pageObject);
                    place(button, {60.0f + column * 250, 40.0f + row * 240, 210, 210});
                    button.addComponent<Image>();
                    button.addComponent<Button>();
                    SceneObject& label = scene.create("Text", &button);
                    label.addComponent<RectTransform>().stretch();
                    label.addComponent<Text>().setText(std::to_string(level));
                    SceneObject& lock = scene.create("Lock", &button);
                    lock.addComponent<RectTransform>().stretch();
                    lock.addComponent<Image>();
                    // Levels 1 to 12 have their cover switched off; the other 132 keep an active
                    // image over the button.
                    lock.setActive(level > 12);
                }
            }
        }
        // Runs one frame during setup, so its cost stays out of the timed loops.
        engine.frame(1.0f / 60);
    }
};

void BM_LevelMapTopmostAt(benchmark::State& state) {
    LevelMap map;
    UiSystem& system = ui(map.engine);
    // Read from the top left, as the layout is, this point is (700, 700) on the first page: column
    // 2, row 2, level 11, which has no active cover.
    for (auto _ : state) benchmark::DoNotOptimize(system.topmostAt({700, 900}));
}
BENCHMARK(BM_LevelMapTopmostAt);

void BM_LevelMapElements(benchmark::State& state) {
    LevelMap map;
    UiSystem& system = ui(map.engine);
    // Nothing changes between iterations, so this times the call on a settled map, not after a
    // layout change.
    for (auto _ : state) benchmark::DoNotOptimize(system.elements().size());
}
BENCHMARK(BM_LevelMapElements);

void BM_ParseRichText(benchmark::State& state) {
    // Mixes nested tags, a colour, a line break and a bare space between tags, the last two
    // falling back on the base size 48 and white passed below.
    const std::string text =
        "<size=60><b>Level 12</b></size>\n<color=#FFD700>Best: 34</color> <size=36>Total: 1200</size>";
    for (auto _ : state) benchmark::DoNotOptimize(parseRichText(text, 48, {1, 1, 1, 1}, false));
}
BENCHMARK(BM_ParseRichText);

}  // namespace
