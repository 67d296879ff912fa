/*
 * Checks that the score and diamond labels follow their values in the started game scene. Points
 * go in through the score manager, which relabels as it adds, while a direct write to the score or
 * a changed diamond setting leaves the label as it was until a later call refreshes it.
 */
#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "game/parts/score_manager.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

class ScoreTest : public GameTest {
  protected:
    ScoreManager& score() { return *ScoreManager::_instance.get(); }
    std::string scoreLabel() { return score()._scoreText->text(); }
};

TEST_F(ScoreTest, LabelsFollowTheScoreAndTheBankedDiamonds) {
    // Stored before the start, because the label is expected to show it right after.
    engine.settings().setInt(progress::kDiamondTotal, 250);
    startGame();
    EXPECT_EQ(score().diamondText->text(), "<size=36>Total: 250");
    EXPECT_EQ(scoreLabel(), "<size=22>Score</size>\n0");

    score().AddScore(10);
    score().AddScore(10);
    score().AddScore(40);
    EXPECT_EQ(scoreLabel(), "<size=22>Score</size>\n60");

    // A death zeroes the score without relabelling; the next points show from 0.
    score()._score = 0;
    EXPECT_EQ(scoreLabel(), "<size=22>Score</size>\n60");
    score().AddScore(10);
    EXPECT_EQ(scoreLabel(), "<size=22>Score</size>\n10");

    // Returns the new score and relabels at once, unlike the plain write above.
    EXPECT_EQ(score().ResetScore(), 0);
    EXPECT_EQ(scoreLabel(), "<size=22>Score</size>\n0");
    EXPECT_EQ(score()._score, 0);

    engine.settings().setInt(progress::kDiamondTotal, 50);
    score().GetTextDiamond();
    EXPECT_EQ(score().diamondText->text(), "<size=36>Total: 50");
}

}  // namespace
}  // namespace engine::test
