/*
 * Registers the component in its class-wide instance slot when it wakes, so other code can reach
 * it there.
 */
#include "levels/menu_scripts.hpp"

namespace ad {

InstanceSlot<MenuScripts> MenuScripts::_instance;

void MenuScripts::awake() {
    _instance.claim(this);
}
void MenuScripts::start() {}
void MenuScripts::BackToMenu() {}
void MenuScripts::NextToOptions() {}
void MenuScripts::BackToMenuFromOptionos() {}
void MenuScripts::BackToLevelPanel() {}

}  // namespace ad
