/*
 * Gathers the animation, camera and sprite registrations behind one call, so a caller need not
 * know the separate modules.
 */
#include "platform/visual_components.hpp"

#include "platform/animation.hpp"
#include "platform/camera.hpp"
#include "platform/sprite_renderer.hpp"

namespace ad {

void registerVisualComponents(ComponentRegistry& registry) {
    registerAnimationComponents(registry);
    registerCameraComponents(registry);
    registerSpriteComponents(registry);
}

}  // namespace ad
