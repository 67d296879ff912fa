#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/component.hpp"
#include "engine/drawn_motion.hpp"
#include "engine/log.hpp"
#include "engine/vec.hpp"

namespace engine {

class Camera;
class ComponentRegistry;
class Engine;
struct Sprite;
struct SpriteDraw;

/// Draws one sprite at its object's transform: tinted by a colour, stacked by a sorting order, optionally
/// mirrored. In tiled mode the sprite repeats over a rectangle instead (a straight run of path, a wall of
/// hazards). The sprite is owned by the engine's SpriteLibrary.
class SpriteRenderer final : public Component {
  public:
    enum class DrawMode {
        Simple,  // the sprite once, at its natural size
        Tiled,   // the sprite repeated over tiledSize()
    };

    /// The sprite drawn, or nullptr for none.
    const Sprite* sprite() const { return sprite_; }
    /// Sets the sprite (nullptr draws nothing); it must come from this engine's SpriteLibrary.
    void setSprite(const Sprite* sprite) { sprite_ = sprite; }
    /// Looks the sprite up by name; on a miss the sprite becomes none and false is returned (the library
    /// logs).
    bool setSprite(std::string_view name);

    /// Tint multiplied into the picture, channels 0..1.
    Color color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    /// Higher orders draw over lower ones.
    int order() const { return order_; }
    void setOrder(int order) { order_ = order; }
    /// Mirrors the drawing about its centre; a tiled area as a whole (its cut tiles change sides).
    bool flipX() const { return flipX_; }
    void setFlipX(bool flip) { flipX_ = flip; }
    bool flipY() const { return flipY_; }
    void setFlipY(bool flip) { flipY_ = flip; }

    /// Simple until setTiled() succeeds.
    DrawMode drawMode() const { return drawMode_; }
    /// The tiled area in world units of the object's frame before its scale; zero in simple mode.
    Vec2 tiledSize() const { return drawMode_ == DrawMode::Tiled ? tiledSize_ : Vec2{}; }
    /// Repeats the sprite over `size`, world units before scale, both > 0 (else logs and draws simple).
    bool setTiled(Vec2 size);
    /// Draws the sprite once at its natural size again.
    void setSimple() { drawMode_ = DrawMode::Simple; }
    /// Stretches the drawn quad along the object's own x and y (1 = as is); the picture only, never the
    /// transform, so colliders and children are untouched. For short squash-and-stretch cues, set a step each
    /// game frame: drawnScale() is the stretch carried on to the frame being shown (FrameCarry).
    Vec2 drawScale() const { return drawScale_; }
    void setDrawScale(Vec2 scale);
    Vec2 drawnScale() const;

    /// Size drawn in world units: the sprite's size (tiled: the tiled area) times the object's lossy scale
    /// (absolute values); zero without a sprite.
    Vec2 worldSize() const;

    void describe(nlohmann::json& node) const override;

  private:
    const Sprite* sprite_ = nullptr;
    Color color_;
    int order_ = 0;
    bool flipX_ = false;
    bool flipY_ = false;
    DrawMode drawMode_ = DrawMode::Simple;
    Vec2 tiledSize_;
    Vec2 drawScale_{1, 1};
    FrameCarry drawScaleX_, drawScaleY_;
    LogOnce tileLimitReported_;
    size_t sceneSpriteIndex_ = 0;  // its place in the scene's sprite list (kept by the scene)

    friend class Scene;
    friend const std::vector<SpriteDraw>& spriteDrawList(Engine&, const Camera&, float);
};

/// One sprite, or one tile of a tiled sprite, as a camera sees it. Positions and sizes are viewport fractions
/// (0..1, y up); a viewport of the camera's aspect has square pixels, so `size` times the viewport's pixel
/// size is the quad in pixels.
struct SpriteDraw {
    const SpriteRenderer* renderer = nullptr;
    const Sprite* sprite = nullptr;
    Vec2 centre;         // the quad's centre
    Vec2 size;           // the quad's width and height before rotation
    float rotation = 0;  // degrees counter-clockwise on screen
    Color color;
    bool flipX = false;  // includes a negative x scale
    bool flipY = false;  // includes a negative y scale
    // The part of the picture shown, as fractions of the sprite from its bottom-left corner (y up), before
    // the flips; less than the whole for the cut tiles at the far edges of a tiled area.
    Vec2 sourceMin{0, 0};
    Vec2 sourceMax{1, 1};
};

/// The active sprites `camera` can see in a viewport of `aspect`, back to front: sorting order, then z
/// (toward the viewer drawn later), then creation order. A tiled sprite gives one entry per visible tile, in
/// a row; at most kMaxTilesPerSprite of them (more is logged once). Pointers are valid until the end of the
/// frame; the list itself until the next call on this thread (its storage is reused, so drawing allocates
/// nothing).
const std::vector<SpriteDraw>& spriteDrawList(Engine& engine, const Camera& camera, float aspect);
inline constexpr int kMaxTilesPerSprite = 16384;

/// Registers the template type "SpriteRenderer" {"sprite": "Name", "color": [r, g, b, a], "order": 3,
/// "flipX": false, "flipY": false, "drawMode": "simple" | "tiled", "size": [w, h] (tiled only)}.
void registerSpriteComponents(ComponentRegistry& registry);

}  // namespace engine
