#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/ui/text_layout.hpp"

typedef struct _TTF_Font TTF_Font;

namespace engine {
class Config;
}

namespace engine::sdl {

/// The label fonts opened with SDL_ttf: one opened font per pixel size and weight (changing a font's size
/// clears its glyph cache), and the measure that text layout uses. Needs TTF_Init before the first call and
/// no renderer, so checks can measure without drawing. A font that cannot be opened is logged once and
/// measures as zero. Owns its fonts. Main thread only.
class Fonts : public TextMeasure {
  public:
    Fonts(std::string regularFont, std::string boldFont);
    /// The "font" and "fontBold" settings (DejaVu by default).
    explicit Fonts(const Config& config);
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    /// The font at `pixelSize`, opened on first use; nullptr when it cannot be opened.
    TTF_Font* font(int pixelSize, bool bold);
    /// True when the fonts could be opened (or nothing was asked for yet).
    bool available() const { return !missing_; }

    int width(std::string_view text, int pixelSize, bool bold) override;
    FontMetrics metrics(int pixelSize, bool bold) override;

  private:
    std::string regularPath_, boldPath_;
    std::map<int, TTF_Font*> fonts_;  // key: size * 2 + bold
    bool missing_ = false;
    bool boldMissing_ = false;  // the bold face could not be opened; said once
};

}  // namespace engine::sdl
