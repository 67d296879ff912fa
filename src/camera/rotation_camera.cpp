/*
 * Claims the shared instance slot in awake(); update() and both rotation methods do nothing.
 */
#include "camera/rotation_camera.hpp"

namespace ad {

InstanceSlot<RotationCamera> RotationCamera::_instance;

void RotationCamera::awake() {
    _instance.claim(this);
}
void RotationCamera::update() {}
void RotationCamera::XoayXuoi() {}
void RotationCamera::XoayNguoc() {}

}  // namespace ad
