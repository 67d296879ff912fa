#include "game/parts/erase_dialog.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "game/rules/progress.hpp"

namespace engine {

InstanceSlot<EraseDialog> EraseDialog::_instance;

void EraseDialog::awake() {
    _instance.claim(this);
    defineAction("Keep", [this] { Keep(); });
    defineAction("Erase", [this] { Erase(); });
}

void EraseDialog::start() {
    if (!panel) {
        log().error("EraseDialog on " + object().path() + ": no panel; key A erases nothing");
        return;
    }
    panel->setActive(false);
}

void EraseDialog::update() {
    if (isOpen() && engine().input().keyDown("return")) Keep();
}

bool EraseDialog::isOpen() const {
    return panel && panel->activeSelf();
}

void EraseDialog::Open() {
    if (!panel) {
        log().error("EraseDialog on " + object().path() + ": no panel to ask with; progress is kept");
        return;
    }
    if (isOpen()) return;
    // The run must not go on (or end) while the player reads the question; the help panel may already
    // hold time at 0, so the old scale comes back on Keep.
    timeScaleBefore_ = engine().time().timeScale();
    engine().time().setTimeScale(0);
    panel->setActive(true);
}

void EraseDialog::Keep() {
    if (!isOpen()) return;
    panel->setActive(false);
    engine().time().setTimeScale(timeScaleBefore_);
}

void EraseDialog::Erase() {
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
    engine().loadScene("LevelGame");
}

}  // namespace engine
