#include "scenes/pause_card.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "game/flow/pause_menu.hpp"
#include "scenes/ui_build.hpp"

namespace engine {

using namespace palette;

PauseMenu* buildPauseCard(Engine& engine) {
    Scene& scene = engine.scene();
    SceneObject* hud = scene.find("LevelCanvas");
    SceneObject* managers = scene.find("Managers");
    if (!hud || !managers) {
        log().error(std::string("pause card: no ") + (hud ? "\"Managers\"" : "\"LevelCanvas\"") +
                    " to put it on");
        return nullptr;
    }
    // The fields are in place before the component wakes (and hides the card).
    scene.beginBuild();
    SceneObject& holder = scene.create("PauseMenu", managers);
    PauseMenu& menu = holder.addComponent<PauseMenu>();
    UiBuild ui(engine);
    ui.setClickSound(scene.find("ButtonSounds"));
    SceneObject& panel = ui.stretched(*hud, "PausePanel");
    // The shade takes every press, so nothing under the card can be pressed while paused.
    ui.image(panel, "Shade", {0, 0, 1080, 1920}, "", kShade);
    SceneObject& card = ui.image(panel, "Card", {190, 560, 700, 800}, "Panel", {0.97f, 0.97f, 1, 1}).object();
    ui.label(card, "Title", {0, 60, 700, 140}, "Paused", 96, kInk).bold = true;
    ui.textButton(card, "Resume", {110, 260, 480, 170}, "Resume", &holder, "Resume", kGo).setDefaultFocus();
    ui.textButton(card, "Map", {110, 500, 480, 170}, "Map", &holder, "Map", kAccent);
    // Above the middle, where the runner stands, so the player sees both.
    Text& countdown = ui.label(panel, "Countdown", {340, 300, 400, 400}, "3", 320, kWhite);
    countdown.bold = true;
    menu.PausePanel = &panel;
    menu.Buttons = &card;
    menu.CountdownText = &countdown;
    scene.endBuild();
    return &menu;
}

}  // namespace engine
