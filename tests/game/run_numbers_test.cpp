// What a run leaves behind as the player sees it, in the real game scene: a finished level opens the next one
// at once (whatever the player does right after the finish), the score belongs to the run, and the map's
// badges and grid follow the saved progress after a restart.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "autoplay/autoplay.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/menu_scripts.hpp"
#include "game/parts/feedback.hpp"
#include "game/parts/score_manager.hpp"
#include "game/rules/progress.hpp"
#include "support/headless.hpp"
#include "support/progress_file.hpp"
#include "support/side_panels_support.hpp"

namespace engine::test {
namespace {

Engine::Options onDisk(const std::filesystem::path& dataDir) {
    Engine::Options o;
    o.resourceOverlay = ARROWDASH_TEST_FIXTURES "/game";
    o.dataDir = dataDir;
    return o;
}

struct DataFolder {
    TempDir dir;
};

class RunNumbersTest : protected DataFolder, public GameOverPanelTest {
  protected:
    RunNumbersTest() : GameOverPanelTest(onDisk(dir.path())) {
        engine.settings().setCommitHook([this](SettingsStore::CommitStage stage) {
            if (stage == SettingsStore::CommitStage::Committed)
                committed.push_back(readProgressFile(engine.settings().file()));
        });
    }
    ~RunNumbersTest() override { engine.settings().setCommitHook(nullptr); }

  public:
    // The cases below are tables of functions; they act through these.
    using GameOverPanelTest::card;
    using GameOverPanelTest::fall;
    using GameOverPanelTest::kHome;
    using GameOverPanelTest::kSnail;
    using GameOverPanelTest::tap;
    using GameTest::object;
    using GameTest::pressLevel;
    using GameTest::run;
    void press(const std::string& path) { ASSERT_TRUE(object(path).getComponent<Button>()->press()) << path; }

  protected:
    SettingsStore& store() { return engine.settings(); }
    bool open(int level) { return !levelButton(level).child("KeyLevel")->activeSelf(); }
    bool badge(int level) { return levelButton(level).child("Avata")->activeSelf(); }
    std::string text(const std::string& path) { return object(path).getComponent<Text>()->text(); }
    int score() { return ScoreManager::_instance->_score; }
    std::string scoreLabel() { return ScoreManager::_instance->_scoreText->text(); }

    /// Enters shipped level `level` (help seen, `level` the highest open) and lets autoplay run it until the
    /// frame its finish is booked ("ItemsLevel" + level written).
    void finishLevel(int level) {
        store().setInt(progress::kHelpPanel, 1);
        store().setInt(progress::kValueMaxLevel, level);
        startGame();
        pressLevel(level);
        autoplay(engine).setEnabled(true);
        for (int i = 0; i < 120 * 60 && !store().hasKey(progress::itemsLevel(level)); ++i) frames(1);
        autoplay(engine).setEnabled(false);
        ASSERT_TRUE(store().hasKey(progress::itemsLevel(level))) << "level " << level << " was not finished";
    }

    std::vector<ProgressFile> committed;
};

struct RightAfterFinish {
    const char* what;
    void (*act)(RunNumbersTest&);
};
void PrintTo(const RightAfterFinish& c, std::ostream* os) {
    *os << c.what;
}

class FinishOpensNextTest : public RunNumbersTest, public ::testing::WithParamInterface<RightAfterFinish> {};

// Level 2 must be open from the very commit that books level 1's finish: Back before the runner reaches
// level 2's start piece, or a kill right then, must not leave it locked.
TEST_P(FinishOpensNextTest, TheNextLevelOpensWithTheFinish) {
    finishLevel(1);
    GetParam().act(*this);
    run(0.5f);

    EXPECT_EQ(store().getInt(progress::kValueMaxLevel), 2);
    EXPECT_TRUE(open(2)) << "level 2 is still locked on the map";
    EXPECT_FALSE(open(3));
    EXPECT_EQ(text("MapCanvas/MenuLevel/PlayMax/Text"), "Play level: 2");
    bool booked = false;
    for (size_t n = 0; n < committed.size(); ++n) {
        if (!committed[n].has(progress::itemsLevel(1))) continue;
        SCOPED_TRACE("commit " + std::to_string(n + 1));
        booked = true;
        EXPECT_GE(committed[n].number(std::string(progress::kValueMaxLevel)), 2)
            << "a kill here leaves level 2 locked";
    }
    EXPECT_TRUE(booked);
    EXPECT_EQ(Feedback::_instance->particles().live(), 0) << "the finish burst goes on over the map";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FinishOpensNextTest,
    ::testing::Values(RightAfterFinish{"back_at_once",
                                       [](RunNumbersTest& t) { t.press("LevelCanvas/Back"); }},
                      RightAfterFinish{"back_a_little_later",
                                       [](RunNumbersTest& t) {
                                           t.run(0.4f);
                                           t.press("LevelCanvas/Back");
                                       }},
                      RightAfterFinish{"a_fall_before_the_next_start",
                                       [](RunNumbersTest& t) {
                                           t.fall();
                                           ASSERT_TRUE(t.tap(t.card(RunNumbersTest::kHome)));
                                       }}),
    [](const auto& info) { return std::string(info.param.what); });

// A replay of an older level keeps the highest level where it is, and plays the replay's sound, not the
// newest level's.
TEST_F(RunNumbersTest, ReplayingAnOlderLevelLeavesTheHighestLevel) {
    store().setInt(progress::kValueMaxLevel, 5);
    store().setInt(progress::kHelpPanel, 1);
    startGame();
    pressLevel(1);
    autoplay(engine).setEnabled(true);
    for (int i = 0; i < 120 * 60 && !store().hasKey(progress::itemsLevel(1)); ++i) frames(1);
    ASSERT_TRUE(store().hasKey(progress::itemsLevel(1)));
    EXPECT_EQ(store().getInt(progress::kValueMaxLevel), 5);
    EXPECT_FALSE(LevelManager::_instance->cupGot->activeSelf()) << "the cup is the newest level's";
    EXPECT_FALSE(badge(1)) << "level 1 is finished";
    EXPECT_TRUE(badge(5)) << "level 5 is not";
}

struct Entry {
    const char* what;
    void (*enter)(RunNumbersTest&);
};
void PrintTo(const Entry& c, std::ostream* os) {
    *os << c.what;
}

class RunScoreTest : public RunNumbersTest, public ::testing::WithParamInterface<Entry> {};

// Points from an earlier run never show on (or count towards) the next one.
TEST_P(RunScoreTest, ARunStartsAtZero) {
    enterLevel(2);
    ScoreManager::_instance->AddScore(130);
    GetParam().enter(*this);
    run(0.3f);
    EXPECT_EQ(score(), 0);
    EXPECT_EQ(scoreLabel(), "<size=22>Score</size>\n0");
    ScoreManager::_instance->AddScore(50);
    EXPECT_EQ(score(), 50);
}

INSTANTIATE_TEST_SUITE_P(Ways, RunScoreTest,
                         ::testing::Values(Entry{"back_then_another_level",
                                                 [](RunNumbersTest& t) {
                                                     t.press("LevelCanvas/Back");
                                                     t.run(0.3f);
                                                     t.pressLevel(7);
                                                 }},
                                           Entry{"back_then_play_highest",
                                                 [](RunNumbersTest& t) {
                                                     t.press("LevelCanvas/Back");
                                                     t.run(0.3f);
                                                     t.press("MapCanvas/MenuLevel/PlayMax");
                                                 }},
                                           Entry{"a_snail_run",
                                                 [](RunNumbersTest& t) {
                                                     t.fall();
                                                     ASSERT_TRUE(t.tap(t.card(RunNumbersTest::kSnail)));
                                                 }}),
                         [](const auto& info) { return std::string(info.param.what); });

// The map's marks are explained once, on the help card of the first entry.
TEST_F(RunNumbersTest, TheHelpCardExplainsTheMapsMarks) {
    startGame();
    pressLevel(1);
    run(0.4f);
    ASSERT_TRUE(object("LevelCanvas/HelpPanel").activeInHierarchy());
    EXPECT_EQ(object("LevelCanvas/HelpPanel/Card/Legend/Badge").getComponent<Image>()->spriteName(), "Avata");
    EXPECT_EQ(text("LevelCanvas/HelpPanel/Card/Legend/BadgeText"), "not finished yet");
    EXPECT_EQ(object("LevelCanvas/HelpPanel/Card/Legend/Key").getComponent<Image>()->spriteName(), "Key");
    EXPECT_EQ(text("LevelCanvas/HelpPanel/Card/Legend/KeyText"), "every diamond taken");
}

struct GridCase {
    const char* what;
    int maxLevel;
    std::vector<int> finished;  // levels with a booked finish
    std::vector<int> open;
    std::vector<int> locked;
    std::vector<int> badged;
    std::vector<int> plain;
    const char* best;
};
void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.what;
}

class MapGridTest : public GameTest, public ::testing::WithParamInterface<GridCase> {};

// What a start shows for a saved progress: which buttons are open and which still carry the badge of a level
// not finished yet.
TEST_P(MapGridTest, TheMapFollowsTheSave) {
    const GridCase& c = GetParam();
    engine.settings().setInt(progress::kValueMaxLevel, c.maxLevel);
    for (int level : c.finished) engine.settings().setString(progress::itemsLevel(level), "False");
    startGame();
    auto isOpen = [&](int level) { return !levelButton(level).child("KeyLevel")->activeSelf(); };
    auto badged = [&](int level) { return levelButton(level).child("Avata")->activeSelf(); };
    for (int level : c.open) EXPECT_TRUE(isOpen(level)) << "level " << level;
    for (int level : c.locked) EXPECT_FALSE(isOpen(level)) << "level " << level;
    for (int level : c.badged) EXPECT_TRUE(badged(level)) << "level " << level;
    for (int level : c.plain) EXPECT_FALSE(badged(level)) << "level " << level;
    EXPECT_EQ(object("MapCanvas/Best").getComponent<Text>()->text(), c.best);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, MapGridTest,
    ::testing::Values(GridCase{"first_start", 1, {}, {1}, {2}, {1}, {}, "1"},
                      GridCase{"zero_highest_level", 0, {}, {1}, {2}, {1}, {}, "1"},
                      GridCase{"three_finished", 4, {1, 2, 3}, {1, 2, 3, 4}, {5}, {4}, {1, 2, 3}, "4"},
                      GridCase{"finished_without_a_mark", 3, {}, {1, 2, 3}, {4}, {3}, {1, 2}, "3"},
                      GridCase{"last_level_finished", 144, {144}, {144}, {}, {}, {143, 144}, "144"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace engine::test
