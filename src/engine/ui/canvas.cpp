/*
 * Registers canvases with the UI system and answers visibility and nearest-canvas queries by
 * walking up the parents.
 */
#include "engine/ui/canvas.hpp"

#include "engine/scene_object.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

void Canvas::awake() {
    ui(engine()).addCanvas(this);
}

bool Canvas::visible() const {
    if (!isActiveAndEnabled()) return false;
    // Starts at the parent, as this canvas's own state was checked above.
    for (const SceneObject* o = object().parent(); o; o = o->parent())
        for (const Canvas* outer : o->getComponents<Canvas>())
            if (!outer->enabled()) return false;
    return true;
}

Canvas* Canvas::of(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto* canvas = o->getComponent<Canvas>()) return canvas;
    return nullptr;
}

}  // namespace engine
