#pragma once

#include "platform/component.hpp"
#include "platform/object.hpp"

namespace ad {

/// Sign-in to the game services and the leaderboard of the highest level.
class LeaderBoard : public Component {
  public:
    static InstanceSlot<LeaderBoard> Instance;

    void awake() override;
    void start() override;

    /// Reports `level` as the score of the highest-level leaderboard.
    void ReportHigherLevel(int level);
    /// Opens the platform's screen of the leaderboard.
    void ShowLeaderBoard();
};

}  // namespace ad
