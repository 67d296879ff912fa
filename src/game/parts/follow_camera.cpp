#include "game/parts/follow_camera.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/rules/names.hpp"

namespace engine {

InstanceSlot<FollowCamera> FollowCamera::_instance;

void FollowCamera::awake() {
    _instance.claim(this);
    isFollow = false;
    engine().time().setTargetFrameRate(60);
    // It moves in the physics steps: drawn between them, as the bodies it follows are.
    engine().motion().follow(object());
}

void FollowCamera::setup() {
    if (target) return;
    if (SceneObject* player = engine().scene().findWithTag(names::kPlayerTag))
        target = player;
    else
        log().error("FollowCamera::setup: no object tagged \"Player\" to follow");
}

void FollowCamera::fixedUpdate() {
    if (!isFollow || !target) return;
    const float h = engine().time().deltaTime();
    const Vec3 camera = transform().position();
    const Vec3 goal = target->transform().position();
    const Vec3 d{goal.x - camera.x, goal.y - camera.y, 0};
    const float distance = d.length();
    interpVelocity = distance * smoothing;
    const Vec3 direction = distance > 0 ? d * (1.0f / distance) : Vec3{};
    targetPos = camera + direction * (interpVelocity * h);
    // Ease a quarter of the way each step; in snapping mode jump straight there.
    Vec3 next = camera + (targetPos + offset - camera) * 0.25f;
    if (isDead) next = targetPos + offset;
    transform().setPosition(next);
}

}  // namespace engine
