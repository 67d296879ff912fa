#pragma once

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace engine {

class Collider;

/// On the character templates: the in-level swap. Leaving an object tagged "UnLock" while the highest level
/// reached is one of the swap levels whose unlock is not yet recorded replaces this character, at the same
/// spot, by the newly unlocked one, and records the unlock.
class Character : public Component {
  public:
    static InstanceSlot<Character> _instance;

    void awake() override;
    void onTriggerExit(Collider& other) override;
};

/// On the snail template, beside its PlayerController: the camera follows the snail, colour tiles give the
/// snail colouring, and at the finish the snail hands the run back to the player's character.
class CharacterSnail : public Component {
  public:
    static InstanceSlot<CharacterSnail> _instance;

    void awake() override;
    void start() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace engine
