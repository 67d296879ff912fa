#pragma once

#include "engine/component.hpp"
#include "engine/object.hpp"

namespace engine {

class Text;

/// The run's score (memory only) and the two in-level labels for the score and the diamonds.
class ScoreManager : public Component {
  public:
    static InstanceSlot<ScoreManager> _instance;

    Ref<Text> _scoreText;
    Ref<Text> diamondText;
    int _score = 0;

    void awake() override;
    void start() override;

    /// Adds `amount` and writes "<size=22>Score</size>\n" + score.
    void AddScore(int amount);
    /// Score and label back to 0.
    int ResetScore();
    /// Diamond label: "<size=36>Total: " + "DiamondTotal".
    void GetTextDiamond();
    /// Diamond label while a level is played: "<size=20>Diamond</size>\n" + collected + "/" + total, the
    /// diamonds of the level on screen.
    void showLevelDiamonds(int collected, int total);
    /// A level is being entered: the diamond label is blank until the level is there to count.
    void clearLevelDiamonds();
};

}  // namespace engine
