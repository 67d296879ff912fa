/*
 * Makes and keeps textures of sprites already scaled, turned, mirrored and tinted, so drawing one
 * is a plain copy. On a miss, find loads the picture, has make render the look pixel by pixel and
 * counts its size against the pixel budget; a nullptr means the caller must draw by other means.
 * endFrame advances the frame count and drops copies not used lately, which is what frees budget,
 * so it has to run once per frame.
 */
#include "backends/sdl/sprite_cache.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <functional>

namespace engine::sdl {

SpriteCache::~SpriteCache() {
    for (auto& [look, entry] : looks_)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    for (auto& [file, surface] : pictures_)
        if (surface) SDL_FreeSurface(surface);
}

size_t SpriteCache::Hash::operator()(const SpriteLook& look) const {
    size_t h = std::hash<const void*>()(look.file);
    const auto mix = [&h](uint64_t v) {
        h ^= std::hash<uint64_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    };
    // The low half is cast to 32 bits so a negative value cannot spill ones into the high half.
    mix(static_cast<uint64_t>(look.sourceX) << 32 | static_cast<uint32_t>(look.sourceY));
    mix(static_cast<uint64_t>(look.sourceW) << 32 | static_cast<uint32_t>(look.sourceH));
    mix(static_cast<uint64_t>(look.width) << 32 | static_cast<uint32_t>(look.height));
    mix(static_cast<uint64_t>(look.r) << 24 | look.g << 16 | look.b << 8 | look.a);
    mix(static_cast<uint64_t>(look.quarterTurns) << 2 | look.flipX << 1 | look.flipY);
    return h;
}

SDL_Surface* SpriteCache::picture(const std::filesystem::path& file) {
    if (auto it = pictures_.find(file); it != pictures_.end()) return it->second;
    // The renderer's own load reports a file that cannot be read; here it only means "draw it the slow way".
    SDL_Surface* converted = nullptr;
    if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
        // One fixed format of 4 bytes a pixel lets make read the pictures all the same way.
        converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
    }
    pictures_.emplace(file, converted);
    return converted;
}

SDL_Texture* SpriteCache::find(const SpriteLook& look) {
    if (!look.file || look.width <= 0 || look.height <= 0 || look.sourceW <= 0 || look.sourceH <= 0)
        return nullptr;
    auto it = looks_.find(look);
    if (it == looks_.end()) {
        const int64_t pixels = static_cast<int64_t>(look.width) * look.height;
        // A full budget turns new looks away instead of evicting others; room comes back in
        // endFrame.
        if (pixels_ + pixels > kPixelBudget) return nullptr;
        SDL_Surface* source = picture(*look.file);
        // make reads without bounds checks, so the source rectangle must lie inside the picture.
        if (!source || look.sourceX < 0 || look.sourceY < 0 || look.sourceX + look.sourceW > source->w ||
            look.sourceY + look.sourceH > source->h)
            return nullptr;
        SDL_Texture* made = make(look, source);
        if (!made) return nullptr;
        it = looks_.emplace(look, Entry{made, pixels, frame_}).first;
        pixels_ += pixels;
    }
    it->second.lastUsed = frame_;
    return it->second.texture;
}

SDL_Texture* SpriteCache::make(const SpriteLook& look, SDL_Surface* source) {
    const bool sideways = look.quarterTurns % 2 == 1;
    const int outW = sideways ? look.height : look.width;
    const int outH = sideways ? look.width : look.height;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, outW, outH);
    if (!texture) return nullptr;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    if (SDL_MUSTLOCK(source)) SDL_LockSurface(source);
    const auto* from = static_cast<const uint8_t*>(source->pixels);
    // Nearest picture pixel in 16.16 steps from half a step in, as the renderer's own scaled blits pick them.
    const int64_t stepX = (static_cast<int64_t>(look.sourceW) << 16) / look.width;
    // Half a step in takes the middle of each span: 4 source pixels onto 2 give a step of 2.0 and
    // pick pixels 1 and 3. As the step is rounded down, the last pick stays inside the source.
    const int64_t stepY = (static_cast<int64_t>(look.sourceH) << 16) / look.height;
    for (int y = 0; y < outH; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
        for (int x = 0; x < outW; ++x) {
            // Back through the clockwise turn to the unturned, mirrored copy (width x height)...
            int u = x, v = y;
            // With one turn, a 4 x 2 copy is output as 2 x 4, and its top right pixel (1, 0) reads
            // u 0, v 2 - 1 - 1 = 0, the unturned top left.
            if (look.quarterTurns == 1) u = y, v = look.height - 1 - x;
            if (look.quarterTurns == 2) u = look.width - 1 - x, v = look.height - 1 - y;
            if (look.quarterTurns == 3) u = look.width - 1 - y, v = x;
            // ...through the mirror...
            if (look.flipX) u = look.width - 1 - u;
            if (look.flipY) v = look.height - 1 - v;
            // ...to the picture.
            const int sx = look.sourceX + static_cast<int>((stepX / 2 + u * stepX) >> 16);
            const int sy = look.sourceY + static_cast<int>((stepY / 2 + v * stepY) >> 16);
            uint32_t p;
            std::memcpy(&p, from + static_cast<ptrdiff_t>(sy) * source->pitch + sx * 4, sizeof p);
            // Each channel is scaled by the tint over 255, rounding down: 200 with a tint of 128
            // gives 100, and a tint of 255 leaves it unchanged.
            const uint32_t a = (p >> 24) * look.a / 255, r = ((p >> 16) & 0xff) * look.r / 255;
            const uint32_t g = ((p >> 8) & 0xff) * look.g / 255, b = (p & 0xff) * look.b / 255;
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    if (SDL_MUSTLOCK(source)) SDL_UnlockSurface(source);
    SDL_UnlockTexture(texture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

void SpriteCache::endFrame() {
    ++frame_;
    for (auto it = looks_.begin(); it != looks_.end();) {
        // A look used in the frame just ended is 1 behind here, as the count has already moved on.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            SDL_DestroyTexture(it->second.texture);
            pixels_ -= it->second.pixels;
            it = looks_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::sdl
