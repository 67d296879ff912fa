#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace ad {

/// The roster of the 20 characters: locks, the current choice and the random pick.
class CharacterManager : public Component {
  public:
    static InstanceSlot<CharacterManager> _instance;

    /// The number of chosen characters as this class counts them ("Check").
    int count = 0;
    /// Gate of the next lock pass.
    bool unlock = false;
    /// Character number of the last random pick ("RandomNumber").
    int aa = 0;
    /// The face image follows the chosen character.
    bool checkFace = false;
    /// A random pick among the chosen characters is due.
    bool CheckRandom = false;

    void awake() override;
};

}  // namespace ad
