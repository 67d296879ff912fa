/*
 * Sets the sprite by name, leaving the lookup for later, or directly, with none needed.
 */
#include "engine/ui/image.hpp"

#include "engine/sprite.hpp"

namespace engine {

void Image::setSpriteName(std::string name) {
    spriteName_ = std::move(name);
    sprite_ = nullptr;
    // An empty name needs no lookup.
    resolved_ = spriteName_.empty();
}

void Image::setSprite(const Sprite* sprite) {
    sprite_ = sprite;
    spriteName_ = sprite ? sprite->name : std::string();
    resolved_ = true;
}

}  // namespace engine
