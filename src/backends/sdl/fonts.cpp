#include "backends/sdl/fonts.hpp"

#include <SDL_ttf.h>

#include "engine/config.hpp"
#include "engine/log.hpp"

namespace engine::sdl {

namespace {
constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

Fonts::Fonts(std::string regularFont, std::string boldFont)
    : regularPath_(std::move(regularFont)), boldPath_(std::move(boldFont)) {}

Fonts::Fonts(const Config& config)
    : Fonts(config.string("font", kDefaultFont), config.string("fontBold", kDefaultBoldFont)) {}

Fonts::~Fonts() {
    for (Face& face : faces_)
        for (Sized& sized : face.sizes) TTF_CloseFont(sized.font);
}

TTF_Font* Fonts::font(int pixelSize, bool bold) {
    if (pixelSize <= 0) return nullptr;
    Face& face = faces_[bold ? 1 : 0];
    if (face.missing) return nullptr;
    ++uses_;
    Sized* oldest = nullptr;
    for (Sized& sized : face.sizes) {
        if (sized.size == pixelSize) {
            sized.lastUse = uses_;
            return sized.font;
        }
        if (!oldest || sized.lastUse < oldest->lastUse) oldest = &sized;
    }
    if (face.sizes.size() < kFontsPerWeight) {
        TTF_Font* opened = openFace(pixelSize, bold);
        if (!opened) {
            face.missing = true;  // the error is logged once
            return nullptr;
        }
        face.sizes.push_back({opened, pixelSize, uses_});
        return opened;
    }
    // Every font of the weight is in use at another size: the one used least lately takes this size.
    if (TTF_SetFontSize(oldest->font, pixelSize) != 0) {
        log().error("font size " + std::to_string(pixelSize) + " cannot be set: " + TTF_GetError());
        return nullptr;
    }
    *oldest = {oldest->font, pixelSize, uses_};
    return oldest->font;
}

TTF_Font* Fonts::openFace(int pixelSize, bool bold) {
    const std::string& path = bold ? boldPath_ : regularPath_;
    // Read from the file as glyphs are needed, not copied whole: only a few fonts are open at once, and a
    // file cut short while the game runs gives read errors, not a fault.
    TTF_Font* opened = TTF_OpenFont(path.c_str(), pixelSize);
    if (!opened && bold) {
        const std::string why = TTF_GetError();
        // No bold face: embolden the regular one, and say so once.
        opened = TTF_OpenFont(regularPath_.c_str(), pixelSize);
        if (opened) TTF_SetFontStyle(opened, TTF_STYLE_BOLD);
        if (opened && !boldMissing_)
            log().error("bold font '" + path + "' cannot be opened (" + why +
                        "); bold text uses the regular font emboldened. Install fonts-dejavu-core or set "
                        "\"fontBold\" in assets/settings.json");
        boldMissing_ = true;
    }
    if (!opened && !missing_) {
        log().error(
            "font '" + path + "' cannot be opened (" + TTF_GetError() +
            "); text is not drawn. Install fonts-dejavu-core or set \"font\" in assets/settings.json");
        missing_ = true;
    }
    return opened;
}

int Fonts::width(std::string_view text, int pixelSize, bool bold) {
    if (text.empty()) return 0;
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return 0;
    int w = 0, h = 0;
    const std::string owned(text);
    return TTF_SizeUTF8(f, owned.c_str(), &w, &h) == 0 ? w : 0;
}

FontMetrics Fonts::metrics(int pixelSize, bool bold) {
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return {};
    return {TTF_FontLineSkip(f), TTF_FontAscent(f)};
}

}  // namespace engine::sdl
