#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/math.hpp"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace ad::sdl {

/// One rendered run of text.
struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;   // pixels
    int height = 0;  // pixels
    int ascent = 0;  // pixels above the baseline, for lining up runs of different sizes
};

/// Renders text runs with SDL_ttf: one opened font per pixel size and weight (changing a font's size clears
/// its glyph cache), and one texture per distinct run, kept while it is used. Owns its fonts and textures;
/// the renderer must outlive it. Main thread only.
class TextCache {
  public:
    TextCache(SDL_Renderer* renderer, std::string regularFont, std::string boldFont);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The texture of `text` at `pixelSize` in `color`; an empty texture for empty text or a missing font.
    const TextTexture& run(std::string_view text, int pixelSize, Color color, bool bold);
    /// The width and ascent `run` would give `text`, in pixels, without rendering it (0 without a font).
    TextTexture measure(std::string_view text, int pixelSize, bool bold);
    /// Line height of the font at `pixelSize`, in pixels (0 without a font).
    int lineHeight(int pixelSize, bool bold);
    /// Drops the runs not used since the last call (call once a frame, after drawing).
    void endFrame();
    /// True when both fonts could be opened at least once (or nothing was drawn yet).
    bool fontsAvailable() const { return !fontMissing_; }
    size_t cachedRuns() const { return runs_.size(); }

  private:
    struct Entry {
        std::string text;
        int size;
        uint32_t rgba;
        bool bold;
        TextTexture texture;
        uint64_t lastUsed;
    };
    TTF_Font* font(int pixelSize, bool bold);

    SDL_Renderer* renderer_;
    std::string regularPath_, boldPath_;
    std::map<int, TTF_Font*> fonts_;  // key: size * 2 + bold
    std::unordered_multimap<uint64_t, Entry> runs_;
    uint64_t frame_ = 0;
    bool fontMissing_ = false;
    TextTexture empty_;
};

}  // namespace ad::sdl
