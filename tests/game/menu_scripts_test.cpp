#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/widgets.hpp"
#include "game/flow/character_manager.hpp"
#include "game/flow/demo.hpp"
#include "game/flow/menu_scripts.hpp"
#include "game/rules/progress.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

// Frames in which the half-second hide of a panel is not yet due, and after which it has happened.
constexpr int kBeforeHide = 27;
constexpr int kAfterHide = 33;

// The map canvas with its three panels, the hint panel hidden with the options, the play-level label,
// the menu animation and the managers the menu reaches.
class MenuTest : public test::HeadlessTest {
  protected:
    explicit MenuTest(bool withDemo = true) {
        SceneObject& canvas = engine.scene().create("Canvas2");
        canvas.addComponent<Canvas>();
        animator = &canvas.addComponent<Animator>();
        animator->setController("Animations/MenuPanels");
        menuLevel = &engine.scene().create("MenuLevel", &canvas);
        levelPanel = &engine.scene().create("Hint", menuLevel);
        SceneObject& label = engine.scene().create("PlayMax", menuLevel);
        text = &label.addComponent<Text>();
        menuMain = &engine.scene().create("MenuMain", &canvas);
        options = &engine.scene().create("OpitionsMenu", &canvas);
        menu = &canvas.addComponent<MenuScripts>();
        menu->_animMenu = animator;
        menu->levelPanel = levelPanel;
        menu->OpitionsMenu = options;
        menu->MenuLevel = menuLevel;
        menu->MenuMain = menuMain;
        menu->levelTextToPlay = text;

        SceneObject& managers = engine.scene().create("Managers");
        characters = &managers.addComponent<CharacterManager>();
        if (withDemo) managers.addComponent<Demo>();
    }

    /// Error lines of the menu itself (the ads manager reports its own missing settings here).
    static size_t menuErrors() {
        size_t n = 0;
        for (const LogLine& line : log().lines()) {
            n += line.level == LogLevel::Error && line.text.find("MenuScripts") != std::string::npos ? 1 : 0;
        }
        return n;
    }

    /// Which of main menu, level panel, options are active.
    std::vector<bool> panels() const {
        return {menuMain->activeSelf(), menuLevel->activeSelf(), options->activeSelf()};
    }
    std::vector<bool> bools() const {
        return {animator->getBool("Back"), animator->getBool("Level"), animator->getBool("Options")};
    }

    Animator* animator = nullptr;
    SceneObject* menuLevel = nullptr;
    SceneObject* levelPanel = nullptr;
    SceneObject* menuMain = nullptr;
    SceneObject* options = nullptr;
    Text* text = nullptr;
    MenuScripts* menu = nullptr;
    CharacterManager* characters = nullptr;
};

TEST_F(MenuTest, FirstStartLabelsLevelOneAndShowsOnlyTheLevelPanel) {
    frames(1);
    EXPECT_EQ(text->text(), "Play level: 1");
    EXPECT_EQ(panels(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(characters->unlock);
    EXPECT_EQ(menuErrors(), 0u);
}

TEST_F(MenuTest, LabelNamesTheHighestLevelReached) {
    engine.settings().setInt(progress::kValueMaxLevel, 57);
    menuLevel->setActive(false);  // the level panel keeps the state it has in the scene
    frames(1);
    EXPECT_EQ(text->text(), "Play level: 57");
    EXPECT_EQ(panels(), (std::vector<bool>{false, false, false}));
}

struct SwitchCase {
    const char* what;
    std::vector<bool> before;  // main menu, level panel, options
    std::function<void(MenuScripts&)> press;
    std::vector<bool> atOnce;
    std::vector<bool> afterHalfASecond;
    std::vector<bool> bools;  // "Back", "Level", "Options" afterwards
};

class MenuSwitch : public MenuTest, public ::testing::WithParamInterface<SwitchCase> {};

// Each switch shows the panel entered at once and hides the one left half a second later.
TEST_P(MenuSwitch, ShowsAtOnceAndHidesLater) {
    const SwitchCase& c = GetParam();
    frames(1);
    menuMain->setActive(c.before[0]);
    menuLevel->setActive(c.before[1]);
    options->setActive(c.before[2]);
    levelPanel->setActive(true);

    c.press(*menu);
    EXPECT_EQ(panels(), c.atOnce);
    EXPECT_EQ(bools(), c.bools);
    frames(kBeforeHide);
    EXPECT_EQ(panels(), c.atOnce);
    frames(kAfterHide - kBeforeHide);
    EXPECT_EQ(panels(), c.afterHalfASecond);
    EXPECT_EQ(menuErrors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Panels, MenuSwitch,
                         ::testing::Values(SwitchCase{"BackToMenu",
                                                      {false, true, true},
                                                      [](MenuScripts& m) { m.BackToMenu(); },
                                                      {true, true, false},
                                                      {true, false, false},
                                                      {true, false, false}},
                                           SwitchCase{"NextToOptions",
                                                      {true, true, false},
                                                      [](MenuScripts& m) { m.NextToOptions(); },
                                                      {true, false, true},
                                                      {false, false, true},
                                                      {false, false, true}},
                                           SwitchCase{"BackToMenuFromOptionos",
                                                      {false, false, true},
                                                      [](MenuScripts& m) { m.BackToMenuFromOptionos(); },
                                                      {true, false, true},
                                                      {true, false, false},
                                                      {false, false, false}},
                                           SwitchCase{"BackToLevelPanel",
                                                      {true, false, true},
                                                      [](MenuScripts& m) { m.BackToLevelPanel(); },
                                                      {true, true, false},
                                                      {false, true, false},
                                                      {false, true, false}}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MenuTest, OpeningOptionsHidesTheHintPanelAtOnce) {
    frames(1);
    levelPanel->setActive(true);
    menu->NextToOptions();
    EXPECT_FALSE(levelPanel->activeSelf());
}

TEST_F(MenuTest, ButtonsReachTheSwitchesByName) {
    frames(1);
    for (const char* name : {"BackToMenu", "NextToOptions", "BackToMenuFromOptionos", "BackToLevelPanel"})
        EXPECT_TRUE(menu->callAction(name)) << name;
    // "Back" is never set back; the options close cleared "Options".
    EXPECT_EQ(bools(), (std::vector<bool>{true, true, false}));
}

// Closing the options within half a second: the close shows the main menu at once, but the hide started by
// the opening still takes it away when due.
TEST_F(MenuTest, QuickOptionsRoundTripStillHidesTheMainMenu) {
    frames(1);
    menu->BackToMenu();
    frames(kAfterHide);
    ASSERT_EQ(panels(), (std::vector<bool>{true, false, false}));

    menu->NextToOptions();
    frames(12);
    menu->BackToMenuFromOptionos();
    EXPECT_EQ(panels(), (std::vector<bool>{true, false, true}));
    frames(kAfterHide - 12);
    EXPECT_EQ(panels(), (std::vector<bool>{false, false, true}));
    frames(12);
    EXPECT_EQ(panels(), (std::vector<bool>{false, false, false}));
}

TEST_F(MenuTest, EveryFourthReturnToTheLevelPanelCountsDownToAnAd) {
    frames(1);
    std::vector<int> counts;
    for (int i = 0; i < 8; ++i) {
        menu->BackToMenu();
        frames(kAfterHide);
        menu->BackToLevelPanel();
        frames(kAfterHide);
        counts.push_back(menu->levelPanelReturns());
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0}));
    EXPECT_EQ(menuErrors(), 0u);
}

class MenuWithoutAdsTest : public MenuTest {
  protected:
    MenuWithoutAdsTest() : MenuTest(false) {}
};

// Without an ad service the fourth return still reaches the ad request, which reports the missing Demo,
// and the switch itself goes through.
TEST_F(MenuWithoutAdsTest, TheFourthReturnAsksForTheAd) {
    frames(1);
    std::vector<size_t> errors;
    for (int i = 0; i < 8; ++i) {
        menu->BackToMenu();
        menu->BackToLevelPanel();
        errors.push_back(menuErrors());
    }
    EXPECT_EQ(errors, (std::vector<size_t>{0, 0, 0, 1, 1, 1, 1, 2}));
    EXPECT_EQ(log().lines().back().text,
              "MenuScripts on Canvas2: no Demo in the scene to show the full-screen ad");
    EXPECT_TRUE(menuLevel->activeSelf());
    EXPECT_TRUE(animator->getBool("Level"));
}

TEST_F(MenuTest, UnsetPanelsAreReportedAndTheRestStillSwitches) {
    menu->MenuMain = nullptr;
    menu->_animMenu = nullptr;
    frames(1);
    EXPECT_EQ(menuErrors(), 1u);  // MenuMain at start
    menu->BackToLevelPanel();
    EXPECT_TRUE(menuLevel->activeSelf());
    EXPECT_FALSE(options->activeSelf());
    EXPECT_EQ(menuErrors(), 2u);  // _animMenu
    frames(kAfterHide);
    EXPECT_EQ(log().lines()[0].text, "MenuScripts on Canvas2: MenuMain is not set");
}

}  // namespace
}  // namespace engine
