/*
 * Claims the shared Instance slot on awake, so other code can reach this component.
 */
#include "services/leader_board.hpp"

namespace ad {

InstanceSlot<LeaderBoard> LeaderBoard::Instance;

void LeaderBoard::awake() {
    Instance.claim(this);
}
void LeaderBoard::start() {}
void LeaderBoard::ReportHigherLevel(int) {}
void LeaderBoard::ShowLeaderBoard() {}

}  // namespace ad
