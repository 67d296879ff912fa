#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine::sdl {

/// How one sprite (or one tile of a tiled sprite) shows on screen: a part of a picture at a pixel size,
/// tinted, turned by quarter turns and mirrored.
struct SpriteLook {
    const std::filesystem::path* file = nullptr;
    int sourceX = 0, sourceY = 0, sourceW = 0, sourceH = 0;  // picture pixels, rows from the top
    int width = 0, height = 0;                               // on-screen pixels before the turn
    uint8_t r = 255, g = 255, b = 255, a = 255;
    int quarterTurns = 0;  // clockwise on screen, 0..3
    bool flipX = false, flipY = false;

    bool operator==(const SpriteLook&) const = default;
};

/// Ready-made copies of sprite pictures for the software renderer, whose scaling, tinting and turning go
/// through its slowest blitters: each look is made once (scaled by nearest pixel, tinted, turned, mirrored)
/// and then drawn with a plain unscaled blend. A level's tiles and backgrounds look the same frame after
/// frame, so nearly every draw is a copy. Looks not drawn for a few frames are dropped; the whole stays under
/// a pixel budget. Owns its pictures and copies; the renderer must outlive it. Main thread only.
class SpriteCache {
  public:
    explicit SpriteCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    /// The copy for `look`, made now if needed; nullptr when the picture cannot be read or the budget is
    /// spent (draw it the slow way then). Valid until endFrame().
    SDL_Texture* find(const SpriteLook& look);
    /// Drops the looks not drawn lately (call once a frame, after drawing).
    void endFrame();

    size_t cachedLooks() const { return looks_.size(); }
    /// Pixels held by the copies.
    int64_t cachedPixels() const { return pixels_; }

    /// Copies above this many pixels in all are not made (a 540 x 960 frame is about half a million).
    static constexpr int64_t kPixelBudget = 16 << 20;
    /// A look not drawn for this many frames is dropped.
    static constexpr uint64_t kKeepFrames = 30;

  private:
    struct Hash {
        size_t operator()(const SpriteLook& look) const;
    };
    struct Entry {
        SDL_Texture* texture = nullptr;
        int64_t pixels = 0;
        uint64_t lastUsed = 0;
    };
    /// The picture's pixels as ARGB8888, loaded on first use; nullptr when it cannot be read.
    SDL_Surface* picture(const std::filesystem::path& file);
    SDL_Texture* make(const SpriteLook& look, SDL_Surface* picture);

    SDL_Renderer* renderer_;
    std::map<std::filesystem::path, SDL_Surface*> pictures_;
    std::unordered_map<SpriteLook, Entry, Hash> looks_;
    int64_t pixels_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace engine::sdl
