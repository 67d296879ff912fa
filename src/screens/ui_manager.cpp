#include "screens/ui_manager.hpp"

namespace ad {

InstanceSlot<UIManager> UIManager::_instance;

void UIManager::awake() {
    _instance.claim(this);
}
void UIManager::start() {}
void UIManager::UpdateText(int) {}
Sequence UIManager::findObject() {
    co_return;
}
void UIManager::RandomOrNoRandom() {}
void UIManager::SpawnPlayer(Vec3) {}
void UIManager::SpawnPlayerResetButton(Vec3) {}
void UIManager::InStanceSnail(Vec3) {}
void UIManager::GameOverShow() {}
Sequence UIManager::ShowGameOver() {
    co_return;
}
Sequence UIManager::SetActiveButton() {
    co_return;
}
Sequence UIManager::SetActiveGameOver(float) {
    co_return;
}
Sequence UIManager::IsSpawn() {
    co_return;
}
void UIManager::PlayerAgain() {}
void UIManager::Reset() {}
SceneObject* UIManager::placeCopy(const Template*, Vec3) {
    return nullptr;
}

}  // namespace ad
