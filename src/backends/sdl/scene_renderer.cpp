/*
 * Turns the engine's sprite and UI draw lists into SDL calls, one frame per draw. It clears to
 * black, fills the viewport with the background, then paints sprites and UI in list order, so
 * later entries cover earlier ones. On a software renderer sprites try a ready-made copy first;
 * otherwise they use a scaled, turned copy of the texture, or a plain quad when the file does not
 * load. Textures stay until destruction, while label layouts and sprite copies age by frame, which
 * is why draw ends with upkeep of the caches.
 */
#include "backends/sdl/scene_renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/camera.hpp"
#include "engine/config.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/ui_draw_list.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/widgets.hpp"

namespace engine::sdl {

namespace {

// How far from a quarter turn (in quarter turns) a sprite may be and still be drawn from a ready-made copy.
constexpr float kQuarterTurnSlack = 1e-4f;
// The frame's colour when no camera is in the scene.
constexpr SDL_Color kNoCamera{40, 44, 52, 255};

// Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5, cut to 128, and anything at or
// above 1 gives 255.
Uint8 channel(float v) {
    return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f);
}

SDL_Color toSdl(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// A canvas-pixel rectangle in drawable pixels, grown outward to whole pixels.
SDL_Rect clipRect(const Rect& canvas, const Viewport& viewport, float scale) {
    // The edges are rounded, not the size, so a partly covered pixel stays visible: with the
    // viewport at 0 and scale 0.5, x 3 and w 4 span 1.5 to 3.5 and become left 1, width 3.
    const float left = std::floor(viewport.x + canvas.x * scale);
    const float top = std::floor(viewport.y + canvas.y * scale);
    const float right = std::ceil(viewport.x + (canvas.x + canvas.w) * scale);
    const float bottom = std::ceil(viewport.y + (canvas.y + canvas.h) * scale);
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// A quad of `w` x `h` pixels about (cx, cy), turned `clockwise` degrees (screen, y down), in one colour:
// what a sprite whose picture cannot be loaded draws instead.
void fillQuad(SDL_Renderer* renderer, float cx, float cy, float w, float h, float clockwise,
              SDL_Color color) {
    const float radians = clockwise * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    // Offsets from the centre, from the top left round to the bottom left. With y down this
    // rotation turns clockwise: at 90 degrees the corner (-w/2, -h/2) lands at (h/2, -w/2), the
    // top right.
    const float corners[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const float x = corners[i][0], y = corners[i][1];
        vertices[i] = SDL_Vertex{{cx + x * c - y * s, cy + x * s + y * c}, color, {0, 0}};
    }
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, vertices, 4, kIndices, 6);
}

// The picture's pixels a draw shows (a cut tile shows part of it); texture rows run down from the top.
SDL_Rect sourceRect(const SpriteDraw& draw) {
    const float w = static_cast<float>(draw.sprite->width), h = static_cast<float>(draw.sprite->height);
    const int left = static_cast<int>(std::lround(draw.sourceMin.x * w));
    const int right = static_cast<int>(std::lround(draw.sourceMax.x * w));
    // Fractions count up from the bottom, so the top row comes from `sourceMax`: in a picture 100
    // high, y from 0 to 0.25 gives top 75 and bottom 100.
    const int top = static_cast<int>(std::lround((1 - draw.sourceMax.y) * h));
    const int bottom = static_cast<int>(std::lround((1 - draw.sourceMin.y) * h));
    return {left, top, std::max(1, right - left), std::max(1, bottom - top)};
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const Config& config)
    : renderer_(renderer), fonts_(config), text_(renderer, fonts_), spriteCache_(renderer) {
    // A GPU scales and turns for free; the software renderer's copies are what the cache saves.
    SDL_RendererInfo info;
    software_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SceneRenderer::~SceneRenderer() {
    for (auto& [file, texture] : textures_)
        if (texture) SDL_DestroyTexture(texture);
}

SDL_Texture* SceneRenderer::texture(const Sprite& sprite) {
    if (auto it = textures_.find(sprite.file); it != textures_.end()) return it->second;
    SDL_Texture* loaded = IMG_LoadTexture(renderer_, sprite.file.string().c_str());
    if (loaded) {
        SDL_SetTextureBlendMode(loaded, SDL_BLENDMODE_BLEND);
    } else {
        log().error("sprite '" + sprite.name + "': cannot load '" + sprite.file.string() + "' (" +
                    IMG_GetError() + "); drawn as a plain rectangle");
    }
    textures_.emplace(sprite.file, loaded);  // failures too, so the error is logged once
    return loaded;
}

void SceneRenderer::draw(Engine& engine, const Viewport& viewport) {
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // An empty viewport has nothing to draw into and would make drawSprites divide by a zero
    // height; the cache upkeep below still runs.
    if (viewport.width > 0 && viewport.height > 0) {
        const Camera* camera = mainCamera(engine);
        const SDL_Color background = camera ? toSdl(camera->background()) : kNoCamera;
        const SDL_Rect frame{viewport.x, viewport.y, viewport.width, viewport.height};
        SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
        SDL_RenderFillRect(renderer_, &frame);
        // Nothing of the scene spills into the bars.
        SDL_RenderSetClipRect(renderer_, &frame);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        drawSprites(engine, viewport);
        drawUi(engine, viewport);
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    text_.endFrame();
    spriteCache_.endFrame();
    // Layouts of labels not drawn for a while go (their Text may be gone).
    ++frame_;
    // A label drawn in this frame has `lastUsed` equal to `frame_` by now, so the difference
    // counts the frames since and cannot wrap below zero; the layout goes when it reaches 121.
    std::erase_if(layouts_, [this](const auto& entry) { return frame_ - entry.second.lastUsed > 120; });
}

void SceneRenderer::drawSprites(Engine& engine, const Viewport& viewport) {
    const Camera* camera = mainCamera(engine);
    if (!camera) return;
    const float w = static_cast<float>(viewport.width), h = static_cast<float>(viewport.height);
    for (const SpriteDraw& draw : spriteDrawList(engine, *camera, w / h)) {
        if (!draw.sprite) continue;
        // Viewport fractions run up from the bottom; drawable pixels run down from the top.
        const float cx = viewport.x + draw.centre.x * w;
        const float cy = viewport.y + (1 - draw.centre.y) * h;
        const float sw = draw.size.x * w, sh = draw.size.y * h;
        // Counter-clockwise with y up is clockwise with y down negated.
        const float clockwise = -draw.rotation;
        const SDL_Color color = toSdl(draw.color);
        // Looked up before the ready-made copy is tried, so a file that cannot be loaded is logged
        // and shows as a quad on software and GPU renderers alike.
        SDL_Texture* picture = texture(*draw.sprite);
        if (!picture) {
            fillQuad(renderer_, cx, cy, sw, sh, clockwise, color);
            continue;
        }
        if (drawReadyMade(draw, cx, cy, sw, sh, color)) continue;
        // Set on each draw, because sprites with the same file share one texture and it keeps the
        // tint of whichever used it last.
        SDL_SetTextureColorMod(picture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(picture, color.a);
        const SDL_FRect target{cx - sw / 2, cy - sh / 2, sw, sh};
        const int flip = (draw.flipX ? SDL_FLIP_HORIZONTAL : 0) | (draw.flipY ? SDL_FLIP_VERTICAL : 0);
        const SDL_Rect source = sourceRect(draw);
        SDL_RenderCopyExF(renderer_, picture, &source, &target, clockwise, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

bool SceneRenderer::drawReadyMade(const SpriteDraw& draw, float cx, float cy, float sw, float sh,
                                  SDL_Color color) {
    if (!software_) return false;
    const float turns = draw.rotation / 90;
    // `whole` counts counter-clockwise quarter turns and may be negative or beyond a full turn: 90
    // degrees gives 1 and ends as 3 clockwise, -90 gives -1 and (4 + 1) % 4 = 1, and 450 gives 5
    // and again 3.
    const float whole = std::round(turns);
    if (std::abs(turns - whole) > kQuarterTurnSlack) return false;
    // Counter-clockwise quarter turns on screen, as clockwise ones.
    const int clockwise = (4 - static_cast<int>(whole) % 4) % 4;
    const SDL_Rect source = sourceRect(draw);
    SpriteLook look;
    look.file = &draw.sprite->file;
    look.sourceX = source.x, look.sourceY = source.y, look.sourceW = source.w, look.sourceH = source.h;
    // Pixel sizes as the renderer would truncate them.
    look.width = static_cast<int>(sw), look.height = static_cast<int>(sh);
    // The colour is part of the look, since the tint is baked into the copy; a sprite that changes
    // colour therefore needs another copy for each new value.
    look.r = color.r, look.g = color.g, look.b = color.b, look.a = color.a;
    look.quarterTurns = clockwise;
    look.flipX = draw.flipX, look.flipY = draw.flipY;
    // True tells the caller the sprite is done, so it does not go on to the general way.
    if (look.width <= 0 || look.height <= 0) return true;  // too small to show a pixel
    SDL_Texture* copy = spriteCache_.find(look);
    if (!copy) return false;
    // Placed as the renderer places a float rectangle: each edge truncated.
    const bool sideways = clockwise % 2 == 1;
    // A sideways copy is stored with its sides swapped, so the target is too: 40 x 20 about (100,
    // 100) with one quarter turn fills 20 x 40 from (90, 80), matching the copy pixel for pixel.
    const float w = sideways ? sh : sw, h = sideways ? sw : sh;
    const SDL_Rect target{static_cast<int>(cx - w / 2), static_cast<int>(cy - h / 2), static_cast<int>(w),
                          static_cast<int>(h)};
    SDL_RenderCopy(renderer_, copy, nullptr, &target);
    return true;
}

void SceneRenderer::drawUi(Engine& engine, const Viewport& viewport) {
    const std::vector<UiDraw> draws = uiDrawList(engine);
    // With no UI entries the focus frame is not drawn either.
    if (draws.empty()) return;
    const float scale = viewport.height / Viewport::kCanvasHeight;
    const SDL_Rect frame{viewport.x, viewport.y, viewport.width, viewport.height};

    for (const UiDraw& draw : draws) {
        const SDL_Rect wanted = clipRect(draw.clip, viewport, scale);
        SDL_Rect clip;
        // The clip set next replaces the one from draw, so it is cut to the frame again to keep
        // the bars clear; no overlap means nothing to draw.
        if (!SDL_IntersectRect(&wanted, &frame, &clip)) continue;
        SDL_RenderSetClipRect(renderer_, &clip);
        const Rect pixels{viewport.x + draw.rect.x * scale, viewport.y + draw.rect.y * scale,
                          draw.rect.w * scale, draw.rect.h * scale};
        if (draw.image) {
            const SDL_Color color = toSdl(draw.color);
            const SDL_FRect target{pixels.x, pixels.y, pixels.w, pixels.h};
            SDL_Texture* picture = draw.sprite ? texture(*draw.sprite) : nullptr;
            if (picture) {
                SDL_SetTextureColorMod(picture, color.r, color.g, color.b);
                SDL_SetTextureAlphaMod(picture, color.a);
                SDL_RenderCopyF(renderer_, picture, nullptr, &target);
            } else {
                SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
                SDL_RenderFillRectF(renderer_, &target);
            }
        }
        if (draw.text) drawText(*draw.text, pixels, scale * textScaleOf(draw.scale));
    }
    drawFocus(engine, viewport, frame);
}

void SceneRenderer::drawFocus(Engine& engine, const Viewport& viewport, const SDL_Rect& frame) {
    const std::optional<Rect> focused = ui(engine).focus().focusedRect();
    if (!focused) return;
    // A bright frame a little outside the button, thick enough to see on any backdrop.
    constexpr float kGap = 10, kThickness = 10;
    const float scale = viewport.height / Viewport::kCanvasHeight;
    const float x = viewport.x + (focused->x - kGap) * scale, y = viewport.y + (focused->y - kGap) * scale;
    const float w = (focused->w + 2 * kGap) * scale, h = (focused->h + 2 * kGap) * scale;
    // Gap and thickness match, so the inner edge meets the button. Below scale 0.2 the minimum of
    // 2 pixels wins: at 0.1 the gap is 1 pixel and the frame covers 1 pixel of the button.
    const float t = std::max(2.0f, kThickness * scale);
    const SDL_FRect sides[] = {{x, y, w, t}, {x, y + h - t, w, t}, {x, y, t, h}, {x + w - t, y, t, h}};
    // The clip of the last UI entry is still set and could cut the focus frame off.
    SDL_RenderSetClipRect(renderer_, &frame);
    SDL_SetRenderDrawColor(renderer_, 255, 214, 64, 255);
    SDL_RenderFillRectsF(renderer_, sides, 4);
}

const TextLayout& SceneRenderer::layout(const Text& text, Vec2 box, float textScale) {
    CachedLayout& cached = layouts_[&text];
    const std::vector<TextLine>& lines = text.lines();
    // `lastUsed` is 0 only in an entry just created, which forces the first layout even if the
    // label's values happen to equal the defaults.
    if (cached.lastUsed == 0 || !(cached.box == box) || cached.scale != textScale || cached.lines != lines) {
        cached.lines = lines;
        cached.box = box;
        cached.scale = textScale;
        cached.layout = layoutLabel(text, box, textScale, fonts_);
    }
    // One ahead of `frame_`, so it is not 0 even in the first frame, and it equals `frame_` once
    // draw has counted this frame.
    cached.lastUsed = frame_ + 1;
    return cached.layout;
}

void SceneRenderer::drawText(const Text& text, const Rect& rect, float textScale) {
    const TextLayout& laid = layout(text, {rect.w, rect.h}, textScale);
    if (laid.lines.empty()) return;
    float top = rect.y;
    // Text taller than its box gets a negative offset: 140 high in a box of 100, centred, starts
    // 20 pixels above it, and the clip decides what shows.
    if (text.vertical == VerticalAlign::Middle) top += (rect.h - laid.height) / 2;
    if (text.vertical == VerticalAlign::Bottom) top += rect.h - laid.height;
    int y = static_cast<int>(std::lround(top));
    for (const PlacedTextLine& line : laid.lines) {
        float left = rect.x;
        if (text.horizontal == HorizontalAlign::Center) left += (rect.w - line.width) / 2;
        if (text.horizontal == HorizontalAlign::Right) left += rect.w - line.width;
        const int x = static_cast<int>(std::lround(left));
        // Runs of different sizes share the line's baseline.
        for (const PlacedTextRun& run : line.runs) {
            const TextTexture& made = text_.run(run.text, run.pixelSize, run.color, run.bold);
            if (!made.texture) continue;
            // A run with a smaller ascent moves down to the baseline: 20 in a line with ascent 30
            // starts 10 pixels lower.
            const SDL_Rect target{x + run.x, y + line.ascent - made.ascent, made.width, made.height};
            SDL_RenderCopy(renderer_, made.texture, nullptr, &target);
        }
        y += line.height;
    }
}

void SceneRenderer::present() {
    SDL_RenderPresent(renderer_);
}

}  // namespace engine::sdl
