// The sprite lookup lives in its own file: only code that draws pulls in the sprite library, so headless
// programs that never draw do not need it linked.
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/ui/image.hpp"

namespace engine {

const Sprite* Image::sprite() {
    if (!resolved_) {
        resolved_ = true;
        sprite_ = sprites(engine()).find(spriteName_);
        if (!sprite_) log().error("image " + object().path() + ": no sprite named '" + spriteName_ + "'");
    }
    return sprite_;
}

}  // namespace engine
