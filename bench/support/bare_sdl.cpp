/*
 * Turns the engine's draw list for one camera into a flat list of SDL copies, once, in the
 * constructor; draw() then replays that list without walking the scene or loading anything. The
 * map of textures owns them, one per file, and the sprites only borrow the pointers until the
 * destructor releases them. The list is a snapshot, so later changes to the scene or camera do not
 * show.
 */
#include "support/bare_sdl.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/camera.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"

namespace engine::bench {

namespace {

// Clamps before converting, since casting an out-of-range float to Uint8 is undefined; the added
// half rounds to nearest, so 0.5 gives 128.
Uint8 channel(float v) {
    return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f);
}

}  // namespace

BareSprites::BareSprites(SDL_Renderer* renderer, Engine& engine, const Camera& camera, int width, int height)
    : renderer_(renderer) {
    const Color bg = camera.background();
    background_ = {channel(bg.r), channel(bg.g), channel(bg.b), 255};
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (const SpriteDraw& d : spriteDrawList(engine, camera, w / h)) {
        // A new file gets a null entry here. If its load fails the entry stays null and the sprite
        // is left out, so size() can be less than the draw list.
        SDL_Texture*& texture = textures_[d.sprite->file.string()];
        if (!texture) {
            texture = IMG_LoadTexture(renderer_, d.sprite->file.string().c_str());
            if (!texture) continue;
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        }
        const float pw = static_cast<float>(d.sprite->width), ph = static_cast<float>(d.sprite->height);
        // Source y runs upwards but SDL rows run down, so the top row comes from sourceMax.y: 0.5
        // to 1 of a 64-pixel picture gives top 0, height 32.
        const int left = static_cast<int>(std::lround(d.sourceMin.x * pw));
        const int top = static_cast<int>(std::lround((1 - d.sourceMax.y) * ph));
        const SDL_Rect source{left, top,
                              std::max(1, static_cast<int>(std::lround(d.sourceMax.x * pw)) - left),
                              std::max(1, static_cast<int>(std::lround((1 - d.sourceMin.y) * ph)) - top)};
        const float sw = d.size.x * w, sh = d.size.y * h;
        const float cx = d.centre.x * w, cy = (1 - d.centre.y) * h;
        const int flip = (d.flipX ? SDL_FLIP_HORIZONTAL : 0) | (d.flipY ? SDL_FLIP_VERTICAL : 0);
        sprites_.push_back(
            {texture,
             source,
             {cx - sw / 2, cy - sh / 2, sw, sh},
             -d.rotation,
             static_cast<SDL_RendererFlip>(flip),
             {channel(d.color.r), channel(d.color.g), channel(d.color.b), channel(d.color.a)}});
    }
}

BareSprites::~BareSprites() {
    for (auto& [file, texture] : textures_)
        if (texture) SDL_DestroyTexture(texture);
}

void BareSprites::draw() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, background_.r, background_.g, background_.b, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    for (const Sprite& s : sprites_) {
        // Tint and alpha belong to the texture, which sprites of one file share, so they are set
        // again before each copy.
        SDL_SetTextureColorMod(s.texture, s.color.r, s.color.g, s.color.b);
        SDL_SetTextureAlphaMod(s.texture, s.color.a);
        SDL_RenderCopyExF(renderer_, s.texture, &s.source, &s.target, s.clockwise, nullptr, s.flip);
    }
    // SDL may batch the copies; flushing makes the caller's timing include their execution.
    SDL_RenderFlush(renderer_);
}

}  // namespace engine::bench
