#include "game/parts/erase_dialog.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<EraseDialog> EraseDialog::_instance;

void EraseDialog::awake() {
    _instance.claim(this);
    defineAction("Keep", [this] { keep(); });
    defineAction("Erase", [this] { erase(); });
}

void EraseDialog::start() {
    if (!panel) {
        log().error("EraseDialog on " + object().path() + ": no panel; key A erases nothing");
        return;
    }
    panel->setActive(false);
}

void EraseDialog::update() {
    if (isOpen() && engine().input().keyDown("return")) keep();
}

bool EraseDialog::isOpen() const {
    return panel && panel->activeSelf();
}

void EraseDialog::open() {
    if (!panel) {
        log().error("EraseDialog on " + object().path() + ": no panel to ask with; progress is kept");
        return;
    }
    if (isOpen()) return;
    // The run must not go on (or end) while the player reads the question; the help panel may already
    // hold time at 0, so the old scale comes back on Keep. The game is paused too: no frame of the question
    // runs the game's updates, so no tap or key steers the held runner and a recorded run never sees it.
    timeScaleBefore_ = engine().time().timeScale();
    pausedBefore_ = engine().time().paused();
    engine().time().setTimeScale(0);
    scaleSetsAtOpen_ = engine().time().timeScaleSets();
    engine().time().setPaused(true);
    panel->setActive(true);
}

void EraseDialog::keep() {
    if (!isOpen()) return;
    panel->setActive(false);
    // The old scale comes back unless something set its own meanwhile (the help panel, due in the frame
    // the question opened, holds time at 0 until it is read): that one stands.
    if (engine().time().timeScaleSets() == scaleSetsAtOpen_) engine().time().setTimeScale(timeScaleBefore_);
    engine().time().setPaused(pausedBefore_);
}

void EraseDialog::erase() {
    if (!isOpen()) return;
    log().info("All progress erased");
    SettingsStore& settings = engine().settings();
    // Only the progress goes: the player's settings (the sound switch, "Reduce motion") stay as they are.
    const bool keepVolum = settings.hasKey(progress::kVolum);
    const float volum = settings.getFloat(progress::kVolum, 1.0f);
    const bool keepMotion = settings.hasKey(progress::kReduceMotion);
    const int motion = settings.getInt(progress::kReduceMotion);
    settings.deleteAll();
    if (keepVolum) settings.setFloat(progress::kVolum, volum);
    if (keepMotion) settings.setInt(progress::kReduceMotion, motion);
    // The reload builds the first-run state again (and starts with time running).
    engine().time().setPaused(pausedBefore_);
    engine().loadScene("LevelGame");
}

}  // namespace engine
