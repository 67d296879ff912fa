/*
 * Shows the marker's sprite at the stored start point while the zoom-out flag is on and hides it
 * otherwise.
 */
#include "game/flow/snail_marker.hpp"

#include "engine/scene_object.hpp"
#include "engine/sprite_renderer.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/ui_manager.hpp"

namespace engine {

void SnailMarker::update() {
    SpriteRenderer* sprite = object().getComponent<SpriteRenderer>();
    if (!sprite) return;
    const ChangeColorCamera* colors = ChangeColorCamera::_instance.get();
    const UIManager* screens = UIManager::_instance.get();
    const bool zoomedOut = colors && colors->isZoomOut && screens;
    if (zoomedOut) {
        const Vec3 start = screens->pos;
        // Only x and y follow the start point; keeping its own z leaves the marker's depth alone.
        transform().setPosition({start.x, start.y, transform().position().z});
    }
    if (sprite->enabled() != zoomedOut) sprite->setEnabled(zoomedOut);
}

}  // namespace engine
