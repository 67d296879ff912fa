#pragma once

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace engine {

class Text;

/// The figures of the run just ended on the game-over card: its level, its score and the diamonds it took
/// of the level's. Filled by the character as it falls, before the score is reset.
class RunCard : public Component {
  public:
    static InstanceSlot<RunCard> _instance;

    Ref<Text> levelText;
    Ref<Text> scoreText;
    Ref<Text> diamondText;

    void awake() override { _instance.claim(this); }
    /// Writes the run's figures: level number, score, diamonds taken of `total`.
    void report(int level, int score, int taken, int total);
};

}  // namespace engine
