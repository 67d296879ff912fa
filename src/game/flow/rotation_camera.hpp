#pragma once

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace engine {

class Animator;
class Camera;

/// Turns and zooms the game camera in answer to taps, in the mode the last colour tile set: 1 a tap arms a
/// clockwise rotation, 2 a counter-clockwise one, 3 a tap toggles the zoom. The turns live in `_animCam`.
class RotationCamera : public Component {
  public:
    static InstanceSlot<RotationCamera> _instance;

    Ref<Camera> mainCamera;
    float zoomTime = 5;
    /// Near and far view sizes (orthographic half-heights, world units).
    float zoom1 = 0;
    float zoom2 = 0;
    /// The tap zoom heads for the near (`isZoomin`) or the far (`isZoomOut`) view size.
    bool isZoomin = false;
    bool isZoomOut = false;
    /// The camera's controller: bools "Right" and "Left", states "Idle", "Rotation" and "Left".
    Ref<Animator> _animCam;
    /// A clockwise (`rayShoot`) or counter-clockwise ("nguoc": reverse, `rayShootNguoc`) turn is armed.
    bool rayShoot = false;
    bool rayShootNguoc = false;
    bool right = false;
    bool left = false;
    bool mid = false;
    /// Camera mode: 0 none, 1 clockwise, 2 counter-clockwise, 3 zoom (`names::kCamera…`).
    int state = 0;

    void awake() override;
    void update() override;

    /// One step of the clockwise handling (while `rayShoot` is set); "xoay xuoi" is Vietnamese for "turn
    /// forward".
    void XoayXuoi();
    /// One step of the counter-clockwise handling (while `rayShootNguoc` is set); "turn backward".
    void XoayNguoc();

    /// Disarms both turns.
    void stopTurns() {
        rayShoot = false;
        rayShootNguoc = false;
    }
    /// Stops the tap zoom either way.
    void stopZooms() {
        isZoomin = false;
        isZoomOut = false;
    }
    /// The finish: the view heads for the far size, the turn animation plays at normal speed, no turn is
    /// armed and the camera mode is none.
    void settleForFinish();

  private:
    /// One turn step: a tile pointing right sets the bool `onRight`, one pointing left sets `onLeft`, one
    /// pointing up clears the turn in progress.
    void turnStep(const char* onRight, const char* onLeft);
    /// The angle of the tile the character's look-ahead line met last, if it met one.
    bool hitAngle(float& z) const;
    /// The camera whose view size is read: the scene's main camera, else `mainCamera`.
    Camera* viewCamera() const;
    void reportOnce(bool& reported, const char* message) const;

    mutable bool noCameraReported_ = false;
    mutable bool noAnimatorReported_ = false;
};

}  // namespace engine
