// LeaderBoard and HighLevel: sign-in, the first-sign-in grant and score reports on the local game services.

#include <string>

#include <gtest/gtest.h>

#include "backends/desktop/local_game_services.hpp"
#include "game/flow/leader_board.hpp"
#include "services/game_services.hpp"
#include "support/services_test_support.hpp"

namespace engine {
namespace {

class LeaderBoardTest : public test::ServicesTest {
  protected:
    using ServicesTest::ServicesTest;
    // The cast is unchecked and relies on the fixture's engine using the local game services.
    LocalGameServices& local() { return static_cast<LocalGameServices&>(gameServices(engine)); }
    std::string board() { return HighLevel::leaderboard_the_highest_level(engine); }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const LogLine& l : log().lines()) out.push_back(l.text);
        return out;
    }
};

// With 12 as the highest level stored, the report carries 13, the level after it.
TEST_F(LeaderBoardTest, FirstSignInGrantsTheCharacterOnceAndReportsTheNextLevel) {
    engine.settings().setInt("ValueMaxLevel", 12);
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    frames(3);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Login success", "post score suceess"}));
    EXPECT_EQ(engine.settings().getInt("FBCharacter"), 1);
    ASSERT_EQ(local().scores(board()).size(), 1u);
    EXPECT_EQ(local().scores(board())[0].score, 13);

    // The scene starts again (the reset key): a new sign-in, but no second grant or report.
    log().clear();
    // Raised to 30 so that a second report would show up as 31; the score staying at 13 proves
    // that none was made.
    engine.settings().setInt("ValueMaxLevel", 30);
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    frames(3);
    EXPECT_EQ(lines(), std::vector<std::string>{"Login success"});
    EXPECT_EQ(local().scores(board())[0].score, 13);
}

// What counts is that the key exists, not its value: a stored 0 also prevents the grant and the
// report, and is left as 0.
TEST_F(LeaderBoardTest, AStoredFBCharacterOfAnyValueCountsAsGranted) {
    for (int stored : {0, 1}) {
        engine.settings().setInt("FBCharacter", stored);
        log().clear();
        ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
        frames(3);
        EXPECT_EQ(lines(), std::vector<std::string>{"Login success"}) << "stored " << stored;
        EXPECT_EQ(engine.settings().getInt("FBCharacter"), stored);
    }
    EXPECT_TRUE(local().scores(board()).empty());
}

TEST_F(LeaderBoardTest, ReportsKeepTheBestLevel) {
    // With the grant already stored, signing in sends no report of its own, so the scores come
    // from the two calls below.
    engine.settings().setInt("FBCharacter", 1);
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    frames(2);
    // Drops the sign-in line, leaving just the two report results to compare.
    log().clear();
    // The lower level comes second, so a board that kept the latest score would end at 7 instead
    // of 41. Both reports still log success.
    for (int level : {41, 7}) LeaderBoard::Instance->ReportHigherLevel(level);
    frames(1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"post score suceess", "post score suceess"}));
    EXPECT_EQ(local().scores(board())[0].score, 41);

    LeaderBoard::Instance->ShowLeaderBoard();
    frames(1);
    SceneObject* list = engine.scene().find(std::string(LocalGameServices::kScreenName) + "/List");
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list->getComponent<Text>()->text().find("41"), std::string::npos);
}

TEST_F(LeaderBoardTest, ASignInEndingAfterItsSceneWentAwayIsDropped) {
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    frames(1);  // the sign-in is asked; its answer comes next frame
    // An empty scene is enough here, since it only has to replace LevelGame while the answer is
    // pending.
    engine.registerScene("Menu", [](Engine&) {});
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    // Leaves time for the answer to arrive; it must neither log anything nor store the grant.
    frames(2);
    EXPECT_FALSE(log().contains("Login"));
    EXPECT_FALSE(engine.settings().hasKey("FBCharacter"));
}

// `settings` is the JSON text the engine starts with, and `expected` is a part of the message that
// must be logged.
struct BadId {
    const char* what;
    const char* settings;
    const char* expected;
};

// Made before the engine, so the engine reads its settings.
struct BadIdAssets {
    test::AssetsWithSettings folder{::testing::WithParamInterface<BadId>::GetParam().settings};
};

// The order of the bases matters. C++ constructs them as listed, so the settings folder exists
// before LeaderBoardTest receives its path, and it is destroyed only after the engine's fixture.
class LeaderBoardBadIdTest : public ::testing::WithParamInterface<BadId>,
                             private BadIdAssets,
                             public LeaderBoardTest {
  protected:
    LeaderBoardBadIdTest() : LeaderBoardTest(folder.path()) {}
};

// A bad id does not stop the scene from loading. The report ends in the failure line, and asking
// for the board opens no screen.
TEST_P(LeaderBoardBadIdTest, ABadLeaderboardIdIsLoggedAndTheReportFails) {
    engine.settings().setInt("FBCharacter", 1);
    ASSERT_TRUE(engine.loadSceneNow("LevelGame"));
    frames(2);
    LeaderBoard::Instance->ReportHigherLevel(5);
    frames(1);
    EXPECT_TRUE(log().contains(GetParam().expected));
    EXPECT_TRUE(log().contains("post score fail"));
    LeaderBoard::Instance->ShowLeaderBoard();
    frames(1);
    EXPECT_EQ(engine.scene().findPath(LocalGameServices::kScreenName), nullptr);
}

// The number in the message is the length of the id found: 0 when it is absent, 3 for "abc". A
// JSON number is rejected for its type instead, however many digits it has.
INSTANTIATE_TEST_SUITE_P(Settings, LeaderBoardBadIdTest,
                         ::testing::Values(BadId{"missing", "{}", "it has 0"},
                                           BadId{"short", R"({"leaderboardId": "abc"})", "it has 3"},
                                           BadId{"not_text", R"({"leaderboardId": 123456789012345678})",
                                                 "setting 'leaderboardId' must be a string"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace engine
