// The game-over card reports the run that just ended, captions its side buttons, and the level map shows
// its page in a row of dots.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autoplay/autoplay.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/player_controller.hpp"
#include "game/parts/page_dots.hpp"
#include "game/parts/score_manager.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

class RunCardTest : public GameTest {
  protected:
    // Takes just the last part of a label's path and returns the raw text, size tags included, so
    // the expected strings below have to spell out the tag, the caption and the line break.
    std::string figure(const std::string& name) {
        return object("LevelCanvas/GameOverPanel/Card/Score/" + name).getComponent<Text>()->text();
    }
};

TEST_F(RunCardTest, TheCardShowsTheLevelScoreAndDiamondsOfTheRunThatEnded) {
    // Marks the help as seen before the level is entered; otherwise the first entry would bring up
    // the help card instead of going straight to the run.
    engine.settings().setInt(progress::kHelpPanel, 1);
    startGame();
    pressLevel(1);
    run(0.3f);
    PlayerController* player = PlayerController::_instance.get();
    ASSERT_NE(player, nullptr);
    // Play to the second arrow's points, then stop tapping and fall.
    autoplay(engine).setEnabled(true);
    // At most 3600 frames, so a stalled run ends the loop instead of hanging the test; the check
    // for 80 points further down then reports it.
    for (int i = 0; i < 60 * 60 && ScoreManager::_instance->_score < 80; ++i) frames(1);
    autoplay(engine).setEnabled(false);
    int score = 0, taken = 0;
    // Read now, because the player is gone by the time the card is checked.
    const int total = player->CountItems;
    // Score and diamonds are sampled before each frame. Once the player has gone the score is back
    // at 0, so the values kept are those from the last frame that began with a player, and the
    // card is compared with them.
    for (int i = 0; i < 60 * 60 && PlayerController::_instance.get(); ++i) {
        score = ScoreManager::_instance->_score;
        taken = PlayerController::_instance->CountItemsEated;
        frames(1);
    }
    ASSERT_EQ(PlayerController::_instance.get(), nullptr) << "never fell";
    ASSERT_GE(score, 80);
    run(1.0f);
    ASSERT_TRUE(object("LevelCanvas/GameOverPanel/Card").activeInHierarchy());

    EXPECT_EQ(figure("RunLevel"), "<size=36>Level</size>\n1");
    EXPECT_EQ(figure("RunScore"), "<size=36>Score</size>\n" + std::to_string(score));
    EXPECT_EQ(figure("RunDiamonds"),
              "<size=36>Diamonds</size>\n" + std::to_string(taken) + "/" + std::to_string(total));
    EXPECT_EQ(ScoreManager::_instance->_score, 0) << "the run's score is reset as before";
}

TEST_F(RunCardTest, EverySideButtonOfTheCardCarriesItsCaption) {
    startGame();
    const std::pair<const char*, const char*> captions[] = {
        {"ZoomMap", "Map view"}, {"Snail", "Snail"}, {"Characters", "Characters"}, {"Shop", "Shop"}};
    for (const auto& [button, caption] : captions) {
        SCOPED_TRACE(button);
        const std::string card = "LevelCanvas/GameOverPanel/Card/";
        EXPECT_EQ(object(card + button + "Caption").getComponent<Text>()->text(), caption);
        // y grows downwards: a label under its icon starts at or beyond the icon's y plus its
        // height. The two centres may differ by 1 at most.
        const Rect icon = RectTransform::rectOf(object(card + button));
        const Rect label = RectTransform::rectOf(object(card + button + "Caption"));
        EXPECT_GE(label.y, icon.y + icon.h) << "the caption sits under its icon";
        EXPECT_NEAR(label.x + label.w / 2, icon.x + icon.w / 2, 1) << "and is centred on it";
    }
    EXPECT_EQ(object("LevelCanvas/GameOverPanel/Card/ZoomMap").getComponent<Image>()->spriteName(),
              "IconMap");
    EXPECT_NE(object("LevelCanvas/GameOverPanel/Card/Home").getComponent<Image>()->spriteName(), "IconMap");
}

TEST_F(GameTest, ThePageDotsFollowThePager) {
    engine.settings().setInt(progress::kValueMaxLevel, 30);  // the map opens on page 3
    startGame();
    frames(1);
    PageDots& dots = *object("MapCanvas/MenuLevel/PageDots").getComponent<PageDots>();
    ASSERT_EQ(dots.dots.size(), 12u);
    // Returns all lit indexes rather than the first, so two lit dots or none fail the comparison
    // as well. Indexes count from 0: page 3 is {2}.
    auto lit = [&] {
        std::vector<int> on;
        for (size_t i = 0; i < dots.dots.size(); ++i)
            if (dots.dots[i]->color == dots.lit) on.push_back(static_cast<int>(i));
        return on;
    };
    EXPECT_EQ(lit(), std::vector<int>{2});
    object("MapCanvas/MenuLevel/NextPage").getComponent<Button>()->press();
    run(1.0f);
    EXPECT_EQ(lit(), std::vector<int>{3});
    // From index 3, three presses reach the first page and the other two must leave it there.
    for (int i = 0; i < 5; ++i) {
        object("MapCanvas/MenuLevel/PrevPage").getComponent<Button>()->press();
        run(0.6f);
    }
    EXPECT_EQ(lit(), std::vector<int>{0}) << "the first page, and no further";
    EXPECT_EQ(object("MapCanvas/BestCaption").getComponent<Text>()->text(), "Highest level reached");
}

}  // namespace
}  // namespace engine::test
