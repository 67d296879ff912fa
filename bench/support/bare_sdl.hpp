#pragma once

// The yardstick of our drawing: the sprites of a frame drawn with bare SDL calls, the way a plain SDL program
// draws them (its pictures loaded beforehand, one copy per sprite with its tint, turn and flips).
#include <SDL.h>

#include <map>
#include <string>
#include <vector>

namespace engine {
class Camera;
class Engine;
}  // namespace engine

namespace engine::bench {

class BareSprites {
  public:
    /// Takes the sprites `camera` sees in a `width` x `height` frame, with their pictures loaded into
    /// `renderer`, which must outlive this object.
    BareSprites(SDL_Renderer* renderer, Engine& engine, const Camera& camera, int width, int height);
    ~BareSprites();
    BareSprites(const BareSprites&) = delete;
    BareSprites& operator=(const BareSprites&) = delete;

    /// Clears to the camera's background and copies every sprite.
    void draw();
    size_t size() const { return sprites_.size(); }

  private:
    struct Sprite {
        SDL_Texture* texture;
        SDL_Rect source;
        SDL_FRect target;
        double clockwise;
        SDL_RendererFlip flip;
        SDL_Color color;
    };
    SDL_Renderer* renderer_;
    SDL_Color background_;
    std::map<std::string, SDL_Texture*> textures_;
    std::vector<Sprite> sprites_;
};

}  // namespace engine::bench
