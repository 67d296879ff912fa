#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "backends/sdl/fonts.hpp"
#include "backends/sdl/sprite_cache.hpp"
#include "backends/sdl/text_cache.hpp"
#include "backends/sdl/viewport.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text_layout.hpp"
#include "engine/vec.hpp"

struct SDL_Color;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace engine {
class Config;
class Engine;
class Image;
class Text;
struct Sprite;
struct SpriteDraw;
struct UiElement;
}  // namespace engine

namespace engine::sdl {

/// Draws what the scene holds into an SDL renderer: the letterbox bars, the main camera's background and
/// sprites, then the canvases' images and labels. Owns the sprite textures it loads (one per file) and its
/// text cache; borrows the renderer for its own lifetime. Main thread only.
class SceneRenderer {
  public:
    /// Fonts come from the "font" and "fontBold" settings.
    SceneRenderer(SDL_Renderer* renderer, const Config& config);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Draws one frame into `viewport` (drawable pixels).
    void draw(Engine& engine, const Viewport& viewport);
    /// Shows what was drawn.
    void present();

    TextCache& text() { return text_; }
    /// Ready-made sprite copies (used only when the renderer draws in software).
    const SpriteCache& spriteCache() const { return spriteCache_; }
    /// The label fonts, as text layout measures them.
    Fonts& fonts() { return fonts_; }
    /// Sprite files loaded so far (failed ones included).
    size_t cachedTextures() const { return textures_.size(); }

  private:
    /// The texture of `sprite`'s file, loaded on first use; nullptr (logged once) when it cannot be loaded.
    SDL_Texture* texture(const Sprite& sprite);
    void drawSprites(Engine& engine, const Viewport& viewport);
    /// Draws a sprite turned by a quarter turn (or none) from its ready-made copy: centre and size in
    /// drawable pixels. False when it has no copy (another angle, a GPU renderer, a picture that cannot be
    /// read): the caller draws it the general way.
    bool drawReadyMade(const SpriteDraw& draw, float cx, float cy, float sw, float sh, SDL_Color color);
    void drawUi(Engine& engine, const Viewport& viewport);
    /// The keyboard / gamepad focus frame around the focused button, over everything else.
    void drawFocus(Engine& engine, const Viewport& viewport, const SDL_Rect& frame);
    /// Draws a label's laid-out lines inside `rect` (drawable pixels); `textScale` is drawable pixels per
    /// canvas pixel of font size (its world scale included).
    void drawText(const Text& text, const Rect& rect, float textScale);
    /// The layout of `text` in a box of `box` pixels, kept while the label and its box stay the same.
    const TextLayout& layout(const Text& text, Vec2 box, float textScale);

    struct CachedLayout {
        std::vector<TextLine> lines;
        Vec2 box;
        float scale = 0;
        TextLayout layout;
        uint64_t lastUsed = 0;
    };

    SDL_Renderer* renderer_;
    Fonts fonts_;
    TextCache text_;
    SpriteCache spriteCache_;
    bool software_ = false;
    std::unordered_map<const Text*, CachedLayout> layouts_;
    uint64_t frame_ = 0;
    std::map<std::filesystem::path, SDL_Texture*> textures_;
};

}  // namespace engine::sdl
