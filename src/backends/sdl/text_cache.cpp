/*
 * Draws text runs with SDL_ttf and keeps the resulting textures in a multimap, keyed by a hash of
 * text, size, packed colour and weight. Each hit in run() stamps its entry with the current frame
 * number; endFrame() advances that number and frees entries left unstamped too long. A returned
 * reference therefore holds only until endFrame() drops its run.
 */
#include "backends/sdl/text_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>

#include "backends/sdl/fonts.hpp"

namespace engine::sdl {

namespace {

// Clamps each channel to 0..1 and rounds it to a byte (0.5 becomes 128), red in the top byte, so
// colours that round alike share one run.
uint32_t packColor(Color c) {
    auto channel = [](float v) {
        return static_cast<uint32_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f);
    };
    return channel(c.r) << 24 | channel(c.g) << 16 | channel(c.b) << 8 | channel(c.a);
}

uint64_t runKey(std::string_view text, int size, uint32_t rgba, bool bold) {
    uint64_t h = std::hash<std::string_view>{}(text);
    h ^= (static_cast<uint64_t>(rgba) << 1) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    // Doubling the size leaves the low bit for the weight: 20 gives 40 regular and 41 bold.
    h ^= static_cast<uint64_t>(size * 2 + (bold ? 1 : 0)) * 0xff51afd7ed558ccdull;
    return h;
}

// Runs unused for this many frames are freed: a label that changes every frame keeps at most a few.
constexpr uint64_t kKeepFrames = 120;

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, Fonts& fonts) : renderer_(renderer), fonts_(fonts) {}

TextCache::~TextCache() {
    for (auto& [key, entry] : runs_)
        if (entry.texture.texture) SDL_DestroyTexture(entry.texture.texture);
}

bool TextCache::fontsAvailable() const {
    return fonts_.available();
}

const TextTexture& TextCache::run(std::string_view text, int pixelSize, Color color, bool bold) {
    if (text.empty() || pixelSize <= 0) return empty_;
    const uint32_t rgba = packColor(color);
    const uint64_t key = runKey(text, pixelSize, rgba, bold);
    auto [first, last] = runs_.equal_range(key);
    for (auto it = first; it != last; ++it) {
        Entry& e = it->second;
        // Different runs may hash to the same key, so only a full comparison proves a hit.
        if (e.size == pixelSize && e.rgba == rgba && e.bold == bold && e.text == text) {
            e.lastUsed = frame_;
            return e.texture;
        }
    }
    TTF_Font* f = fonts_.font(pixelSize, bold);
    if (!f) return empty_;
    const SDL_Color sdlColor{static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                             static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba)};
    // A string_view need not end in a null, which SDL_ttf's C string needs.
    const std::string owned(text);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(f, owned.c_str(), sdlColor);
    TextTexture made;
    if (surface) {
        made.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        made.width = surface->w;
        made.height = surface->h;
        SDL_FreeSurface(surface);
        if (made.texture) SDL_SetTextureAlphaMod(made.texture, sdlColor.a);
    }
    made.ascent = TTF_FontAscent(f);
    // A failed render is stored too, with a null texture, so it is not retried until the entry
    // expires.
    auto inserted = runs_.emplace(key, Entry{owned, pixelSize, rgba, bold, made, frame_});
    return inserted->second.texture;
}

void TextCache::endFrame() {
    ++frame_;
    for (auto it = runs_.begin(); it != runs_.end();) {
        // A run last used in frame 10 goes when frame_ reaches 131.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.texture.texture) SDL_DestroyTexture(it->second.texture.texture);
            it = runs_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::sdl
