/*
 * Gathers the animation, camera and sprite registrations behind one call, so start-up code needs a
 * single entry point.
 */
#include "engine/visual_components.hpp"

#include "engine/animation.hpp"
#include "engine/camera.hpp"
#include "engine/sprite_renderer.hpp"

namespace engine {

void registerVisualComponents(ComponentRegistry& registry) {
    registerAnimationComponents(registry);
    registerCameraComponents(registry);
    registerSpriteComponents(registry);
}

}  // namespace engine
