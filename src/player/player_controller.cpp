/*
 * Hands the component to the shared instance slot on awake; the other handlers have empty bodies
 * and do nothing when called.
 */
#include "player/player_controller.hpp"

namespace ad {

InstanceSlot<PlayerController> PlayerController::_instance;

void PlayerController::awake() {
    _instance.claim(this);
}
void PlayerController::start() {}
void PlayerController::update() {}
void PlayerController::onTriggerEnter(Collider&) {}
void PlayerController::onTriggerExit(Collider&) {}
void PlayerController::MoveUp(Direct) {}
void PlayerController::CheckRayCastAndMovement() {}
void PlayerController::Jump() {}
void PlayerController::MoveCenter(Collider&) {}
void PlayerController::PlaySnail() {}
// The lone co_return makes this a coroutine, which finishes without waiting or changing a colour.
Sequence PlayerController::ChangeColor(int, int) {
    co_return;
}

}  // namespace ad
