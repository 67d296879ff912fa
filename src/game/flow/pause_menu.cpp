#include "game/flow/pause_menu.hpp"

#include <string>

#include "engine/scene_object.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_system.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/erase_dialog.hpp"

namespace engine {

InstanceSlot<PauseMenu> PauseMenu::_instance;

namespace {
bool shown(const Ref<SceneObject>& object) {
    return object && object->activeInHierarchy();
}
}  // namespace

void PauseMenu::awake() {
    _instance.claim(this);
    defineAction("Resume", [this] { resume(); });
    defineAction("Map", [this] { map(); });
    // The pause system outlives the scene: it reaches this card only through a weak reference.
    Ref<PauseMenu> self(this);
    pauseSystem(engine()).setHandlers([self] { return self && self->canPause(); },
                                      [self](PauseSystem::State state, int secondsLeft) {
                                          if (PauseMenu* menu = self.get()) menu->show(state, secondsLeft);
                                      });
    // During a run the gamepad's South button is the tap and nothing else: no focus lands on the in-level
    // buttons (the pause card offers the way out).
    ui(engine()).focus().setHeld([self] {
        return self && self->canPause() &&
               pauseSystem(self->engine()).state() == PauseSystem::State::Running &&
               !self->engine().time().paused();
    });
    show(PauseSystem::State::Running, 0);
}

void PauseMenu::onDestroy() {
    if (!(_instance == this)) return;
    pauseSystem(engine()).setHandlers({}, {});
    ui(engine()).focus().setHeld({});
}

bool PauseMenu::canPause() const {
    const LevelManager* levels = LevelManager::_instance.get();
    if (!levels || !levels->Canvas1 || !levels->Canvas1->visible()) return false;
    const PlayerController* player = PlayerController::_instance.get();
    if (!player || !player->isActiveAndEnabled()) return false;
    if (shown(levels->HelpPanel) || shown(levels->LevelComplete)) return false;
    // The erase question holds the game itself, and its answer lets it go again.
    if (const EraseDialog* question = EraseDialog::_instance.get(); question && question->isOpen())
        return false;
    const UIManager* screens = UIManager::_instance.get();
    return !(screens && shown(screens->GameOverShownPanel));
}

void PauseMenu::resume() {
    pauseSystem(engine()).resume();
}

void PauseMenu::map() {
    pauseSystem(engine()).stop();
    if (LevelManager* levels = LevelManager::_instance.get()) levels->LoadMapLevel();
}

void PauseMenu::show(PauseSystem::State state, int secondsLeft) {
    if (PausePanel) PausePanel->setActive(state != PauseSystem::State::Running);
    if (Buttons) Buttons->setActive(state == PauseSystem::State::Paused);
    if (CountdownText) {
        CountdownText->object().setActive(state == PauseSystem::State::CountingDown);
        CountdownText->setText(std::to_string(secondsLeft));
    }
}

}  // namespace engine
