#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/math.hpp"
#include "platform/sdl/text_cache.hpp"
#include "platform/sdl/viewport.hpp"
#include "platform/ui/rect_transform.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace ad {
class Config;
class Engine;
class Image;
class Text;
struct Sprite;
}  // namespace ad

namespace ad::sdl {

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
    /// The width and height a label's text takes when drawn at `scale` pixels per canvas pixel, in canvas
    /// pixels (laid out as drawText lays it out); zero without a font.
    Vec2 measureText(const Text& text, float scale = 1);
    /// Sprite files loaded so far (failed ones included).
    size_t cachedTextures() const { return textures_.size(); }

  private:
    /// The texture of `sprite`'s file, loaded on first use; nullptr (logged once) when it cannot be loaded.
    SDL_Texture* texture(const Sprite& sprite);
    void drawSprites(Engine& engine, const Viewport& viewport);
    void drawUi(Engine& engine, const Viewport& viewport);
    /// The keyboard / gamepad focus frame around the focused button, over everything else.
    void drawFocus(Engine& engine, const Viewport& viewport, const SDL_Rect& frame);
    /// Lays out and draws a label's lines inside `rect` (drawable pixels) at `scale` pixels per canvas pixel.
    void drawText(const Text& text, const Rect& rect, float scale);

    struct PlacedRun {
        TextTexture texture;
        int x = 0;  // from the line's left edge
    };

    SDL_Renderer* renderer_;
    TextCache text_;
    std::map<std::filesystem::path, SDL_Texture*> textures_;
    // Reused every frame: the tint each button puts on its target image, and one line's runs.
    std::vector<std::pair<const Image*, Color>> tints_;
    std::vector<PlacedRun> placed_;
};

}  // namespace ad::sdl
