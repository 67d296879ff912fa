/*
 * Claims the shared instance slot when the component awakes.
 */
#include "characters/character_manager.hpp"

namespace ad {

InstanceSlot<CharacterManager> CharacterManager::_instance;

void CharacterManager::awake() {
    _instance.claim(this);
}

}  // namespace ad
