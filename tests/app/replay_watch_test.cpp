// Watching a run again in the real game: "Watch again" on the game-over card plays the run that just ended
// under a "Replay" badge, Skip runs it to the same end, Back returns to the map; nothing is saved, no run is
// added to the kept ones, and a level's map entry offers its best run once one is kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/flow/replay_shelf.hpp"
#include "support/program.hpp"

namespace engine::test {
namespace {

// Level 1 to its finish and into level 2, where the run falls; the card, then the watch.
const std::string kWatch =
    "load prefs {\"HelpPanel\":{\"kind\":\"int\",\"value\":1}}\n"
    "frames 2\n"
    "press MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel\n"
    "autoplay on\n"
    "wait 32\n"
    "autoplay off\n"
    "wait 8\n"
    "dump prefs\n"
    "dump scene LevelCanvas/GameOverPanel/Card/Score\n"
    "press LevelCanvas/GameOverPanel/Card/WatchAgain\n"
    "wait 2\n"
    "dump scene ReplayCanvas\n"
    "tap\n"
    "key escape\n"
    "wait 1\n"
    "press ReplayCanvas/Skip\n"
    "frames 2\n"
    "dump scene ReplayCanvas\n"
    "dump scene LevelCanvas/GameOverPanel/Card/Score\n"
    "press ReplayCanvas/Leave\n"
    "frames 3\n"
    "dump prefs\n"
    "dump scene MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/Watch\n"
    "dump scene LevelCanvas/GameOverPanel/Card/WatchAgain\n"
    "press MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/Watch\n"
    "wait 1\n"
    "dump scene ReplayCanvas\n"
    "press ReplayCanvas/Leave\n"
    "frames 3\n"
    "dump prefs\n";

/// Every label's text under a dumped node, in order.
void texts(const nlohmann::json& node, std::vector<std::string>& out) {
    if (node.contains("text")) out.push_back(node["text"]);
    if (node.contains("children"))
        for (const auto& child : node["children"]) texts(child, out);
}

TEST(ReplayWatch, WatchAgainPlaysTheRunToItsEndAndChangesNothing) {
    TempDir data;
    const ProgramRun run = runProgram("--headless --data-dir " + data.path().string(), kWatch, data);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<nlohmann::json> dumps;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) dumps.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(dumps.size(), 10u) << run.out;
    const auto node = [](const nlohmann::json& dump) { return dump.is_array() ? dump.at(0) : dump; };

    // While it plays: the badge, and the player's tap and Back key change nothing.
    const nlohmann::json watching = node(dumps[2]);
    EXPECT_TRUE(watching["active"].get<bool>());
    std::vector<std::string> overlay;
    texts(watching, overlay);
    EXPECT_NE(std::find(overlay.begin(), overlay.end(), "Replay"), overlay.end());

    // Skipped to the end: the card shows what it showed after the run itself.
    std::vector<std::string> ended;
    texts(node(dumps[3]), ended);
    EXPECT_NE(std::find(ended.begin(), ended.end(), "Replay: the end"), ended.end());
    std::vector<std::string> before, after;
    texts(node(dumps[1]), before);
    texts(node(dumps[4]), after);
    EXPECT_EQ(after, before);

    // Back at the map: the progress as it was, no run added, and level 1 offers its best run.
    EXPECT_EQ(dumps[5], dumps[0]);
    EXPECT_EQ(ReplayShelf(data.path()).lastRuns().size(), 1u);
    EXPECT_TRUE(node(dumps[6])["active"].get<bool>());
    // The map entry's button plays that run, and leaving it changes nothing either.
    EXPECT_TRUE(node(dumps[8])["active"].get<bool>());
    EXPECT_EQ(dumps[9], dumps[0]);
    EXPECT_EQ(ReplayShelf(data.path()).lastRuns().size(), 1u);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// Level 1 finished once (its best run kept), "Race your best" switched on in the options, then level 1
// again without a tap: the ghost runs the best run's path, turning where the character does not.
const std::string kRace =
    "load prefs {\"HelpPanel\":{\"kind\":\"int\",\"value\":1}}\n"
    "frames 2\n"
    "press MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel\n"
    "wait 1\n"
    "dump scene Ghost\n"
    "autoplay on\n"
    "wait 31\n"
    "autoplay off\n"
    "wait 8\n"
    "press LevelCanvas/GameOverPanel/Card/Home\n"
    "frames 3\n"
    "press MapCanvas/MenuLevel/MenuButton\n"
    "wait 1\n"
    "press MapCanvas/MenuMain/Options\n"
    "wait 1\n"
    "press MapCanvas/OpitionsMenu/RaceBest\n"
    "dump scene MapCanvas/OpitionsMenu/RaceBest/Text\n"
    "press MapCanvas/OpitionsMenu/Back\n"
    "wait 1\n"
    "press MapCanvas/MenuMain/Play\n"
    "wait 1\n"
    "press MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel\n"
    "wait 2.85\n"
    "dump scene Ghost\n"
    "dump prefs\n";

TEST(ReplayWatch, RaceYourBestRunsTheBestRunBesideThePlayer) {
    TempDir data;
    const ProgramRun run = runProgram("--headless --data-dir " + data.path().string(), kRace, data);
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<nlohmann::json> dumps;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) dumps.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(dumps.size(), 4u) << run.out;
    EXPECT_FALSE(dumps[0]["active"].get<bool>()) << "a ghost with the option off";
    EXPECT_EQ(dumps[1]["text"], "Race your best: on");
    EXPECT_EQ(dumps[3]["RaceBest"]["value"], 1);

    const nlohmann::json& ghost = dumps[2];
    ASSERT_TRUE(ghost["active"].get<bool>());
    std::ifstream best(data.path() / "replays" / "best-1.json");
    const nlohmann::json kept = nlohmann::json::parse(best);
    // On the best run's path (its points lie 0.6 apart at most), and past its first turn: off the line
    // straight up the character keeps to.
    const float x = ghost["position"][0].get<float>();
    const float y = ghost["position"][1].get<float>();
    float nearest = 1e9f;
    for (const auto& p : kept["ghost"]["points"])
        nearest = std::min(nearest, std::hypot(p[0].get<float>() - x, p[1].get<float>() - y));
    EXPECT_LT(nearest, 0.6f);
    EXPECT_GT(std::fabs(x - kept["ghost"]["points"][0][0].get<float>()), 0.2f) << "the ghost did not turn";
}

}  // namespace
}  // namespace engine::test
