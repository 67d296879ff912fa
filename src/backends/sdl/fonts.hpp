#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/text_layout.hpp"

typedef struct _TTF_Font TTF_Font;

namespace engine {
class Config;
}

namespace engine::sdl {

/// The label fonts opened with SDL_ttf, and the measure that text layout uses. A few fonts are kept open per
/// weight, each at one pixel size; a size none of them has takes the one used least lately (changing a
/// font's size clears its glyph cache). A font per size would parse the file and copy its shaping tables
/// again for each of the many sizes that fitting labels tries. Needs TTF_Init before the first call and no
/// renderer, so checks can measure without drawing. A font that cannot be opened is logged once and
/// measures as zero. Owns its fonts. Main thread only.
class Fonts : public TextMeasure {
  public:
    Fonts(std::string regularFont, std::string boldFont);
    /// The "font" and "fontBold" settings (DejaVu by default).
    explicit Fonts(const Config& config);
    ~Fonts() override;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    /// The font of that weight at `pixelSize`; nullptr when it cannot be opened. Valid until the next call,
    /// which may set the same font to another size.
    TTF_Font* font(int pixelSize, bool bold);
    /// True when the fonts could be opened (or nothing was asked for yet).
    bool available() const { return !missing_; }

    int width(std::string_view text, int pixelSize, bool bold) override;
    FontMetrics metrics(int pixelSize, bool bold) override;

  private:
    /// Opens the weight's font file, the regular one emboldened where there is no bold one; logs failures.
    TTF_Font* openFace(int pixelSize, bool bold);

    /// Open fonts per weight: the sizes on screen at once (a label and its smaller runs, the counters)
    /// stay open, so a label that changes is measured without clearing a glyph cache.
    static constexpr size_t kFontsPerWeight = 4;
    struct Sized {
        TTF_Font* font;
        int size;
        uint64_t lastUse;
    };
    struct Face {
        std::vector<Sized> sizes;
        bool missing = false;  // cannot be opened: not tried again
    };

    std::string regularPath_, boldPath_;
    Face faces_[2];  // regular, bold
    uint64_t uses_ = 0;
    bool missing_ = false;
    bool boldMissing_ = false;  // the bold face could not be opened; said once
};

}  // namespace engine::sdl
