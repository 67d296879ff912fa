/*
 * Each frame decides whether the marker shows and, if so, moves it to UIManager's `pos`, keeping
 * its own z and with it its depth. Without a camera or a UIManager it stays hidden.
 */
#include "screens/snail_marker.hpp"

#include "camera/change_color_camera.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "screens/ui_manager.hpp"

namespace ad {

void SnailMarker::update() {
    SpriteRenderer* sprite = object().getComponent<SpriteRenderer>();
    if (!sprite) return;
    const ChangeColorCamera* colors = ChangeColorCamera::_instance.get();
    const UIManager* screens = UIManager::_instance.get();
    const bool zoomedOut = colors && colors->isZoomOut && screens;
    if (zoomedOut) {
        const Vec3 start = screens->pos;
        transform().setPosition({start.x, start.y, transform().position().z});
    }
    if (sprite->enabled() != zoomedOut) sprite->setEnabled(zoomedOut);
}

}  // namespace ad
