#pragma once

#include <string>
#include <vector>

#include <SDL_ttf.h>

#include "backends/sdl/fonts.hpp"
#include "engine/engine.hpp"
#include "engine/ui/text_layout.hpp"

namespace engine::test {

/// Measures the labels a scene shows with the game's own fonts, laid out as the renderer lays them out on
/// the 540 x 960 screenshot.
class LabelFitCheck {
  public:
    static constexpr float kScreenshotScale = 0.5f;

    explicit LabelFitCheck(Engine& engine) : engine_(engine), fonts_(engine.config()) {}

    /// "path: why" for every shown label whose text is wider or taller than its rect.
    std::vector<std::string> misfits() { return labelsThatDoNotFit(engine_, fonts_, kScreenshotScale); }
    /// Every shown label with the box its text covers.
    std::vector<LabelFit> labels() { return shownLabelFits(engine_, fonts_, kScreenshotScale); }
    sdl::Fonts& fonts() { return fonts_; }

  private:
    struct TtfSession {
        TtfSession() { TTF_Init(); }
        ~TtfSession() { TTF_Quit(); }
    };
    Engine& engine_;
    TtfSession ttf_;  // before the fonts: they close first
    sdl::Fonts fonts_;
};

}  // namespace engine::test
