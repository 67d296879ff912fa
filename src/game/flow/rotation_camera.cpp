#include "game/flow/rotation_camera.hpp"

#include "engine/animation.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/math.hpp"
#include "engine/physics.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/player_controller.hpp"
#include "game/rules/names.hpp"

namespace engine {

namespace {

constexpr float kNear = 3.3f;
constexpr float kFar = 4.2f;
constexpr float kRightTurn = 270;
constexpr float kUp = 0;
constexpr float kLeftTurn = 90;

}  // namespace

InstanceSlot<RotationCamera> RotationCamera::_instance;

void RotationCamera::awake() {
    zoom1 = 3.5f;
    zoom2 = kFar;
    _instance.claim(this);
}

void RotationCamera::reportOnce(bool& reported, const char* message) const {
    if (reported) return;
    reported = true;
    log().error(std::string("RotationCamera on ") + object().path() + ": " + message);
}

Camera* RotationCamera::viewCamera() const {
    if (Camera* main = engine::mainCamera(engine())) return main;
    return mainCamera.get();
}

bool RotationCamera::hitAngle(float& z) const {
    PlayerController* player = PlayerController::_instance.get();
    if (!player) return false;
    Collider* hit = player->MoveMent.collider.get();
    if (!hit) return false;
    z = hit->object().transform().eulerZ();
    return true;
}

void RotationCamera::update() {
    const float t = zoomTime * engine().time().deltaTime();

    if (isZoomin || isZoomOut) {
        Camera* view = viewCamera();
        if (!mainCamera || !view) {
            reportOnce(noCameraReported_, "no camera to zoom (field mainCamera is empty)");
        } else if (isZoomin) {
            zoom1 = kNear;
            mainCamera->setSize(lerp(view->size(), kNear, t));
        } else {
            zoom2 = kFar;
            mainCamera->setSize(lerp(view->size(), kFar, t));
        }
    }

    if (rayShootNguoc) XoayNguoc();
    if (rayShoot) XoayXuoi();

    // A tap a widget took (a button, a card's shade, the banner's close) neither turns nor zooms the view,
    // and stops no zoom: a press on the game-over card must not leave the next run at its close-up.
    if (!gameTap(engine())) return;

    // A tap stops the game-over zoom, and the entry zoom once it has settled; one in the entry's first
    // second would leave the whole run at whatever size the view had reached.
    ChangeColorCamera* colors = ChangeColorCamera::_instance.get();
    if (colors) {
        colors->transition = false;
        if (colors->entrySettled()) colors->zoomIn = false;
    }

    switch (state) {
        case names::kCameraZoom: {
            if (!mainCamera) {
                reportOnce(noCameraReported_, "no camera to zoom (field mainCamera is empty)");
                return;
            }
            const double v = mainCamera->size();
            if (v >= 4.1) {
                isZoomin = true;
                isZoomOut = false;
            }
            if (v >= 3.1 && v < 4.1) {
                isZoomin = false;
                isZoomOut = true;
            }
            // The player's own zoom takes over the view from the entry zoom.
            if (colors && (isZoomin || isZoomOut)) colors->handOverEntryZoom();
            return;
        }
        case names::kCameraCounterClockwise:
            rayShootNguoc = true;
            break;
        case names::kCameraClockwise:
            rayShoot = true;
            break;
        default:
            return;
    }

    // Remember which way the tapped tile points, for the rotation steps that follow.
    float z = 0;
    if (!hitAngle(z)) return;
    if (z == kRightTurn) {
        right = true;
        left = state == names::kCameraCounterClockwise;
        mid = false;
    } else if (z == kUp) {
        right = false;
        left = false;
        mid = true;
    } else if (z == kLeftTurn) {
        right = false;
        left = true;
        mid = false;
    }
}

void RotationCamera::XoayXuoi() {
    turnStep("Right", "Left");
}

void RotationCamera::XoayNguoc() {
    turnStep("Left", "Right");
}

void RotationCamera::turnStep(const char* onRight, const char* onLeft) {
    float z = 0;
    if (!hitAngle(z)) return;
    Animator* anim = _animCam.get();
    if (!anim) {
        reportOnce(noAnimatorReported_, "no camera animator (field _animCam is empty)");
        return;
    }
    if (z == kRightTurn && right) {
        anim->setBool(onRight, true);
    } else if (z == kUp && mid) {
        if (anim->isName("Rotation")) anim->setBool("Right", false);
        if (anim->isName("Left")) anim->setBool("Left", false);
    } else if (z == kLeftTurn && left) {
        anim->setBool(onLeft, true);
    }
}

}  // namespace engine
