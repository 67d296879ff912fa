#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/vec.hpp"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::sdl {

class Fonts;

/// One rendered run of text.
struct TextTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;   // pixels
    int height = 0;  // pixels
    int ascent = 0;  // pixels above the baseline, for lining up runs of different sizes
};

/// Renders text runs in the fonts of `fonts`: one texture per distinct run, kept while it is used. Owns its
/// textures; the renderer and the fonts must outlive it. Main thread only.
class TextCache {
  public:
    TextCache(SDL_Renderer* renderer, Fonts& fonts);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    /// The texture of `text` at `pixelSize` in `color`; an empty texture for empty text or a missing font.
    const TextTexture& run(std::string_view text, int pixelSize, Color color, bool bold);
    /// Drops the runs not used since the last call (call once a frame, after drawing).
    void endFrame();
    /// True when both fonts could be opened at least once (or nothing was drawn yet).
    bool fontsAvailable() const;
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

    SDL_Renderer* renderer_;
    Fonts& fonts_;
    std::unordered_multimap<uint64_t, Entry> runs_;
    uint64_t frame_ = 0;
    TextTexture empty_;
};

}  // namespace engine::sdl
