/*
 * Claims the shared instance slot in awake(); fixedUpdate() and setup() do nothing.
 */
#include "camera/follow_camera.hpp"

namespace ad {

InstanceSlot<FollowCamera> FollowCamera::_instance;

void FollowCamera::awake() {
    _instance.claim(this);
}
void FollowCamera::fixedUpdate() {}
void FollowCamera::setup() {}

}  // namespace ad
