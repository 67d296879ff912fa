#include "scenes/erase_panel.hpp"

#include "engine/engine.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/parts/erase_dialog.hpp"
#include "scenes/ui_build.hpp"

namespace engine {

namespace {

using namespace palette;

// Over the map, the in-level screens and the unlock banner.
constexpr int kSortOrder = 5;

}  // namespace

void buildErasePanel(Engine& engine) {
    UiBuild ui(engine);
    ui.setClickSound(engine.scene().find("ButtonSounds"));
    SceneObject& canvas = ui.canvas("EraseCanvas", kSortOrder);
    auto& dialog = canvas.addComponent<EraseDialog>();

    // The shade takes every tap outside the card, so nothing behind the question is pressed.
    SceneObject& panel = ui.stretched(canvas, "ErasePanel");
    ui.image(panel, "Shade", {0, 0, 1080, 1920}, "", kShade);
    SceneObject& card = ui.image(panel, "Card", {140, 690, 800, 540}, "Panel", {0.97f, 0.97f, 1, 1}).object();
    ui.label(card, "Title", {40, 50, 720, 110}, "Erase all progress?", 56, kInk).bold = true;
    ui.label(card, "Text", {40, 170, 720, 150}, "Levels, diamonds, snails and\ncharacters go for good.", 40,
             kInk);
    // Keep is the default: it comes first, in the colour of going on, and the Back key means it too.
    ui.textButton(card, "Keep", {50, 370, 330, 120}, "Keep", &canvas, "Keep", kGo).setDefaultFocus();
    ui.textButton(card, "Erase", {420, 370, 330, 120}, "Erase", &canvas, "Erase", kAlert);
    dialog.panel = &panel;
    ui.onBack(panel, &canvas, "Keep");
}

}  // namespace engine
