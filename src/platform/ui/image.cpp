/*
 * Setting a name clears the cached sprite and defers the lookup, unless the name is empty; setting
 * a pointer skips it.
 */
#include "platform/ui/image.hpp"

#include "platform/sprite.hpp"

namespace ad {

void Image::setSpriteName(std::string name) {
    spriteName_ = std::move(name);
    sprite_ = nullptr;
    resolved_ = spriteName_.empty();
}

void Image::setSprite(const Sprite* sprite) {
    sprite_ = sprite;
    spriteName_ = sprite ? sprite->name : std::string();
    resolved_ = true;
}

}  // namespace ad
