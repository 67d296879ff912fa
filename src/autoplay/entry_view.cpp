/*
 * Reports a fault when the camera of a run is off the entry size although no zoom is left that
 * accounts for it. The early returns rule out the states in which another size is allowed, so an
 * empty result means either that the size is right or that the question does not apply now. The
 * check only reads game state and changes nothing.
 */
#include "autoplay/entry_view.hpp"

#include <cmath>
#include <cstdio>

#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "game/flow/change_color_camera.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/rotation_camera.hpp"
#include "game/flow/ui_manager.hpp"

namespace engine {

namespace {

constexpr float kEntryView = 4.32f;

bool shown(const Ref<SceneObject>& object) {
    return object && object->activeInHierarchy();
}

}  // namespace

std::optional<Fault> entryViewSettled(Engine& engine) {
    const LevelManager* levels = LevelManager::_instance.get();
    const ChangeColorCamera* colors = ChangeColorCamera::_instance.get();
    const Camera* view = mainCamera(engine);
    // Only a run counts: a live runner on the in-level screen, with no card over it.
    if (!levels || !colors || !view || !PlayerController::_instance) return std::nullopt;
    if (!levels->Canvas1 || !levels->Canvas1->visible()) return std::nullopt;
    if (const UIManager* screens = UIManager::_instance.get(); screens && shown(screens->GameOverShownPanel))
        return std::nullopt;
    // A zoom still running may yet settle, and one whose timer reached 1 ran to its end; only a
    // timer halted below 1 goes on to the size test.
    if (colors->zoomIn || colors->timeZoomIn >= 1) return std::nullopt;
    // Another zoom that owns the view now.
    if (colors->transition || colors->isZoomIn || colors->isZoomOut || colors->mauTimSpeed ||
        colors->SnailColor || colors->GiamToc)
        return std::nullopt;
    if (const RotationCamera* rotation = RotationCamera::_instance.get();
        rotation && (rotation->isZoomin || rotation->isZoomOut))
        return std::nullopt;
    // A size of 4.325 passes, 4.40 is a fault.
    if (std::fabs(view->size() - kEntryView) < 0.01f) return std::nullopt;
    char details[160];
    std::snprintf(
        details, sizeof details,
        "the run's view size is %.2f: the entry zoom stopped after %.2f s, before it settled on %.2f",
        view->size(), colors->timeZoomIn, kEntryView);
    return Fault{"entry-view", details};
}

}  // namespace engine
