// The replays in the data folder: the last runs stay bounded, each level keeps its best run, and a file a
// kill or a disk cut short is never trusted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log.hpp"
#include "game/flow/replay_shelf.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kContent = "00112233aabbccdd";

Replay runOf(int level, int diamonds, int score) {
    Replay r;
    r.content = kContent;
    r.level = level;
    r.outcome.end = "fall";
    r.outcome.endLevel = level + 1;
    r.outcome.score = score;
    r.outcome.levels = {{level, diamonds, 10}};
    return r;
}

class Shelf : public ::testing::Test {
  protected:
    Shelf() { log().setEcho(false); }
    ~Shelf() override { log().setEcho(true); }
    test::TempDir data;
};

TEST_F(Shelf, KeepsTheLastTwentyRunsInOrder) {
    ReplayShelf shelf(data.path());
    for (int i = 1; i <= 23; ++i) ASSERT_TRUE(shelf.keep(runOf(1, 0, i)));
    const auto runs = shelf.lastRuns();
    ASSERT_EQ(runs.size(), ReplayShelf::kLastRuns);
    EXPECT_EQ(runs.front().filename(), "run-000004.json");
    EXPECT_EQ(runs.back().filename(), "run-000023.json");
    ASSERT_TRUE(shelf.last(kContent));
    EXPECT_EQ(shelf.last(kContent)->outcome.score, 23);
}

TEST_F(Shelf, EachLevelKeepsItsBestRunByDiamondsThenScore) {
    ReplayShelf shelf(data.path());
    struct Step {
        int diamonds, score, bestScoreAfter;
    };
    const Step steps[] = {
        {5, 100, 100},  // the first run is the best
        {4, 900, 100},  // fewer diamonds lose whatever the score
        {5, 90, 100},   // as many diamonds, a lower score loses
        {5, 120, 120},  // as many diamonds, a higher score wins
        {7, 10, 10},    // more diamonds win
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(shelf.keep(runOf(3, s.diamonds, s.score)));
        const auto best = shelf.best(3, kContent);
        ASSERT_TRUE(best);
        EXPECT_EQ(best->outcome.score, s.bestScoreAfter) << s.diamonds << " diamonds, score " << s.score;
    }
    EXPECT_FALSE(shelf.best(4, kContent));
    // Of other content, a kept run is not offered.
    EXPECT_FALSE(shelf.best(3, "ffffffffffffffff"));
}

TEST_F(Shelf, AFileCutShortIsNeverTrustedAndIsReplacedByTheNextBest) {
    {
        ReplayShelf shelf(data.path());
        ASSERT_TRUE(shelf.keep(runOf(2, 9, 500)));
    }
    const fs::path best = data.path() / "replays" / "best-2.json";
    const fs::path part = data.path() / "replays" / "best-2.json.part";
    // As a kill in the middle of a write, or a damaged disk, would leave them.
    std::ifstream in(best);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    std::ofstream(part) << whole.substr(0, whole.size() / 2);
    std::ofstream(best) << whole.substr(0, whole.size() - 5);

    ReplayShelf shelf(data.path());
    EXPECT_FALSE(fs::exists(part)) << "a temporary file outlived the start";
    EXPECT_FALSE(shelf.best(2, kContent));
    ASSERT_TRUE(shelf.keep(runOf(2, 1, 5)));
    ASSERT_TRUE(shelf.best(2, kContent));
    EXPECT_EQ(shelf.best(2, kContent)->outcome.score, 5);
}

TEST_F(Shelf, AnUnwritableFolderLosesTheReplayNotTheGame) {
    // A file where the folder should be: nothing can be written, keep says so.
    std::ofstream(data.path() / "replays") << "not a folder";
    ReplayShelf shelf(data.path());
    EXPECT_FALSE(shelf.keep(runOf(1, 3, 30)));
    EXPECT_FALSE(shelf.last(kContent));
}

TEST_F(Shelf, AGhostTooLongForTheCapIsThinnedToFit) {
    Replay r = runOf(1, 3, 30);
    for (int i = 0; i < 12000; ++i) r.ghost.points.emplace_back(123.45f + i, -678.91f);
    const std::string text = replayFileText(r);
    EXPECT_LE(text.size(), kMaxReplayBytes);
    const ReplayRead read = readReplay(text, std::string(kContent));
    ASSERT_TRUE(read.replay) << read.error;
    EXPECT_GT(read.replay->ghost.every, r.ghost.every);
    EXPECT_EQ(read.replay->outcome, r.outcome);
}

}  // namespace
}  // namespace engine
