/*
 * Claims the shared instance slot in awake(); the other methods here are deliberately harmless
 * no-ops.
 */
#include "camera/change_color_camera.hpp"

namespace ad {

InstanceSlot<ChangeColorCamera> ChangeColorCamera::_instance;

void ChangeColorCamera::awake() {
    _instance.claim(this);
}
void ChangeColorCamera::start() {}
void ChangeColorCamera::update() {}
void ChangeColorCamera::SwitchColor(int) {}

}  // namespace ad
