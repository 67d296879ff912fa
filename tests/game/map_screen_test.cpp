// What the level map and its menus show in the real game scene: the best level, the hint over the grid
// after a visit to the options, and the options' sound button.

#include <string>

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "game/parts/sound.hpp"
#include "game/rules/progress.hpp"
#include "support/game_scene.hpp"

namespace engine::test {
namespace {

class MapScreenTest : public GameTest {
  protected:
    std::string best() { return object("MapCanvas/Best").getComponent<Text>()->text(); }
    void press(const std::string& path) {
        Button* button = object(path).getComponent<Button>();
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(button->press()) << path;
    }
    bool shown(const std::string& path) { return object(path).activeInHierarchy(); }
};

TEST_F(MapScreenTest, BestLevelReadsOneOnAFirstStartAndAfterAnErase) {
    startGame();
    EXPECT_EQ(best(), "1") << "first start";

    engine.settings().setInt(progress::kValueMaxLevel, 9);
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    frames(1);
    EXPECT_EQ(best(), "9");

    // The erase: every entry goes and the game scene starts again.
    engine.settings().deleteAll();
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    frames(1);
    EXPECT_EQ(best(), "1") << "after an erase";
}

TEST_F(MapScreenTest, TheHintOverTheGridSurvivesAVisitToTheOptions) {
    startGame();
    ASSERT_TRUE(shown("MapCanvas/MenuLevel/Hint"));
    press("MapCanvas/MenuLevel/MenuButton");
    run(0.6f);
    press("MapCanvas/MenuMain/Options");
    run(0.6f);
    press("MapCanvas/OpitionsMenu/Back");
    run(0.6f);
    press("MapCanvas/MenuMain/Play");
    run(0.6f);
    EXPECT_TRUE(shown("MapCanvas/MenuLevel"));
    EXPECT_TRUE(shown("MapCanvas/MenuLevel/Hint")) << "\"Choose a level\" is gone";
}

TEST_F(MapScreenTest, TheOptionsSoundButtonShowsWhetherSoundIsOn) {
    engine.settings().setFloat(progress::kVolum, 0.0f);
    startGame();
    press("MapCanvas/MenuLevel/MenuButton");
    press("MapCanvas/MenuMain/Options");
    frames(1);
    Text* caption = object("MapCanvas/OpitionsMenu/Sound/Text").getComponent<Text>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Sound: off");
    press("MapCanvas/OpitionsMenu/Sound");
    frames(1);
    EXPECT_EQ(caption->text(), "Sound: on");
    press("MapCanvas/OpitionsMenu/Sound");
    frames(1);
    EXPECT_EQ(caption->text(), "Sound: off");
}

}  // namespace
}  // namespace engine::test
