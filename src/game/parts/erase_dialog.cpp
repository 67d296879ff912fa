#include "game/parts/erase_dialog.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"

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
    engine().settings().deleteAll();
    // The reload builds the first-run state again (and starts with time running).
    engine().loadScene("LevelGame");
}

}  // namespace engine
