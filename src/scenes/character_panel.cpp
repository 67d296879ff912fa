/*
 * Fills the character panel in one pass over the character numbers, then adds the unlock banner to
 * the canvas above it. Each widget that changes later is handed to the roster, so the roster's
 * fields are the link between this layout and the game rules. The grid is built before the canvas
 * is looked for, so a panel without a canvas still gets its buttons.
 */
#include "scenes/character_panel.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/character_manager.hpp"
#include "scenes/ui_build.hpp"

namespace engine {

namespace {

using namespace palette;

constexpr int kColumns = 4;
constexpr float kCellSize = 150;
constexpr float kColumnStep = 205;
constexpr float kRowStep = 165;
// Centres the grid in the 860-wide panel: 860 - 3 * 205 - 150 leaves 95, so 47.5 on each side. A
// change of panel width needs the 860 changed here too.
constexpr float kGridLeft = (860 - (kColumns - 1) * kColumnStep - kCellSize) / 2;
constexpr float kGridTop = 170;

/// The canvas `object` is drawn on: its nearest ancestor (or itself) with a Canvas.
SceneObject* canvasOf(SceneObject& object) {
    // Starts at the object itself, so a panel that carries the Canvas is its own answer.
    for (SceneObject* at = &object; at; at = at->parent())
        if (at->getComponent<Canvas>()) return at;
    return nullptr;
}

// The banner is a child of the canvas and not of the panel, so hiding the panel does not hide it.
// Both face images share the centre (140, 130) of the banner, and the larger one starts hidden.
void buildBanner(UiBuild& ui, SceneObject& canvas, CharacterManager& roster) {
    Image& banner =
        ui.image(canvas, "FaceUnLockLevel", {190, 400, 700, 260}, "Panel", {1.0f, 0.93f, 0.70f, 1});
    banner.raycastTarget = false;
    Text& caption = ui.label(banner.object(), "Text", {250, 40, 420, 180}, "New character!", 60, kInk);
    caption.bold = true;
    Image& face = ui.image(banner.object(), "FaceUnlock", {50, 40, 180, 180}, "Face1");
    face.raycastTarget = false;
    // Characters 2 and 3 show in a slightly larger frame.
    Image& face2 = ui.image(banner.object(), "FaceUnlock2", {35, 25, 210, 210}, "Face2");
    face2.raycastTarget = false;
    face2.object().setActive(false);
    roster.FaceUnLockLevel = &banner.object();
    roster.faceUnlock = &face;
    roster.faceUnlock2 = &face2;
}

}  // namespace

void buildCharacterPanel(Engine& engine, SceneObject& panel, CharacterManager& roster) {
    UiBuild ui(engine);
    ui.setClickSound(engine.scene().find("ButtonSounds"));
    ui.label(panel, "Title", {200, 30, 620, 110}, "Characters", 80, kInk).bold = true;
    Image& current = ui.image(panel, "Current", {40, 30, 120, 120}, "Face0");
    current.raycastTarget = false;
    roster.thisSprite = &current;

    // Emptied first so that, after the loop, the index in this list equals the character number.
    roster.characters.clear();
    for (int k = 0; k < CharacterManager::kCharacters; ++k) {
        // Character 6 gets column 2 and row 1, so its button stands at x 457.5, y 335.
        const int column = k % kColumns;
        const int row = k / kColumns;
        const Rect at{kGridLeft + column * kColumnStep, kGridTop + row * kRowStep, kCellSize, kCellSize};
        const std::string name = std::to_string(k);
        Button& button =
            ui.button(panel, name, at, "Face" + name, &roster.object(), "SelectCharacter" + name);
        Image& lock = ui.image(button.object(), "Lock", {35, 35, 80, 80}, "Lock", {1, 1, 1, 0.9f});
        // The lock takes no presses, so a press on a locked face still reaches the button's
        // handler.
        lock.raycastTarget = false;
        // What opens a locked character, shown with its lock: the highest level it waits for, or the sign-in.
        const int level = CharacterManager::unlockLevel(k);
        // Character 0 gets no caption. For the others a level of 0 means the sign-in opens it.
        if (k > 0) {
            Image& opens = ui.image(lock.object(), "Opens", {-30, 80, 140, 38}, "Panel", kShade);
            opens.raycastTarget = false;
            ui.label(opens.object(), "Text", {0, 0, 140, 38},
                     level > 0 ? "Level " + std::to_string(level) : "Sign in", 28, kWhite)
                .bold = true;
        }
        Image& mark = ui.image(button.object(), "Choose", {kCellSize - 60, kCellSize - 60, 56, 56}, "Chosen");
        mark.raycastTarget = false;
        mark.object().setActive(false);
        roster.characters.emplace_back(&button.object());
    }

    SceneObject* canvas = canvasOf(panel);
    if (!canvas) {
        // Leaves the roster's three banner fields as they were; the grid above is complete by now.
        log().error("character panel: '" + panel.path() + "' is on no canvas; the unlock banner is left out");
        return;
    }
    buildBanner(ui, *canvas, roster);
}

}  // namespace engine
