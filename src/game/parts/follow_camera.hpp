#pragma once

#include "engine/component.hpp"
#include "engine/object.hpp"
#include "engine/vec.hpp"

namespace engine {

/// Keeps the game camera on the running character, moving its own object once per physics step with a
/// speed proportional to the distance.
class FollowCamera : public Component {
  public:
    static InstanceSlot<FollowCamera> _instance;

    /// The latest follow speed: distance to the target × smoothing.
    float interpVelocity = 0;
    /// Added to the computed position every step, world units.
    Vec3 offset;
    /// The latest intermediate position.
    Vec3 targetPos;
    /// Follow factor per second.
    float smoothing = 0;
    /// Snapping mode: jump to the computed position instead of easing toward it.
    bool isDead = false;
    bool isFollow = false;
    /// The followed object (its transform).
    Ref<SceneObject> target;

    void awake() override;
    void fixedUpdate() override;

    /// When there is no live target, takes the object tagged "Player".
    void setup();
};

}  // namespace engine
