// The sprite lookup lives in its own file: only code that draws pulls in the sprite library, so headless
// programs that never draw do not need it linked.
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite.hpp"
#include "platform/ui/image.hpp"

namespace ad {

const Sprite* Image::sprite() {
    if (!resolved_) {
        resolved_ = true;
        sprite_ = sprites(engine()).find(spriteName_);
        if (!sprite_) log().error("image " + object().path() + ": no sprite named '" + spriteName_ + "'");
    }
    return sprite_;
}

}  // namespace ad
