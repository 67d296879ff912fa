// The cost of laying out one label with the game's fonts, uncached (the renderer keeps a layout while the
// label and its box stay the same, so this is paid when a label changes): one that fits as written, and the
// worst case, one that shrinks to the readable size and then wraps.
#include <benchmark/benchmark.h>

#include <SDL_ttf.h>

#include <string>

#include "backends/sdl/fonts.hpp"
#include "engine/config.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/ui/widgets.hpp"

namespace {

using namespace engine;

void BM_LayoutLabel(benchmark::State& state) {
    log().setEcho(false);
    TTF_Init();
    {
        Engine::Options options;
        options.dataDir.clear();
        Engine engine(options);
        sdl::Fonts fonts(engine.config());
        Text& label = engine.scene().create("Label").addComponent<Text>();
        label.fontSize = 72;
        label.setText(state.range(0) ? "arrowdash: unlock all 20 runners, one tap each, on every level!"
                                     : "Level <b>12</b> <size=32>of 144</size>");
        const Vec2 box{480, 200};  // the full-screen ad's promotion at the screenshot's scale
        int lines = 0;
        for (auto _ : state) {
            const TextLayout laid = layoutLabel(label, box, 0.5f, fonts);
            lines = static_cast<int>(laid.lines.size());
            benchmark::DoNotOptimize(laid);
        }
        state.counters["lines"] = lines;
    }
    TTF_Quit();
}
// Arg 0: fits as written; 1: shrinks, then wraps.
BENCHMARK(BM_LayoutLabel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
