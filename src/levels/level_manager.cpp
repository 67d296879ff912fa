/*
 * Claims the class's instance slot on awake; the other functions defined here have empty bodies,
 * so calling them changes nothing.
 */
#include "levels/level_manager.hpp"

namespace ad {

InstanceSlot<LevelManager> LevelManager::_instance;

void LevelManager::awake() {
    _instance.claim(this);
}
void LevelManager::start() {}
void LevelManager::Selectlevel(int) {}
void LevelManager::SelectlevelMax() {}
void LevelManager::LoadMapLevel() {}
void LevelManager::LevelCompelte() {}
void LevelManager::DeactiveHelpPanel() {}
void LevelManager::GetLevel() {}
void LevelManager::GetCup() {}
void LevelManager::DisableEverything() {}
Sequence LevelManager::DeactiveCanvas2() {
    // The co_return alone makes this a coroutine; without it the body would have to return a
    // Sequence itself.
    co_return;
}
Sequence LevelManager::ActiveHelpPanel() {
    co_return;
}
Sequence LevelManager::loadScene(int) {
    co_return;
}
Sequence LevelManager::LoadMaxLevel(int) {
    co_return;
}

}  // namespace ad
