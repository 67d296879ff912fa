// The campaign check on the real campaign: entering a level from any map page, and the same report whatever
// the number of jobs.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "autoplay/campaign_check.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "game/rules/progress.hpp"
#include "scenes/scenes.hpp"
#include "support/engines.hpp"
#include "support/program.hpp"

namespace engine {
namespace {

class CampaignCheck : public ::testing::Test {
  protected:
    CampaignCheck() { log().setEcho(false); }
    ~CampaignCheck() override { log().setEcho(true); }

    /// An in-memory engine on the real content, with `overlay` (if any) over its resources.
    static EngineMaker maker(std::filesystem::path overlay = {}) {
        return test::gameEngines(std::move(overlay));
    }
};

/// The lines that describe levels, without the summary (its wall time differs from run to run).
std::string levelLines(const std::string& report) {
    std::istringstream in(report);
    std::string lines;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("level ", 0) == 0) lines += line + "\n";
    return lines;
}

// The map opens on the page of the best level stored; a level on another page is paged to first.
TEST_F(CampaignCheck, EntersALevelOnAnotherPageThanTheStoredBest) {
    struct Case {
        int level;
        int storedBest;
    };
    for (const Case c : {Case{13, 60}, Case{1, 144}, Case{30, 31}}) {
        auto engine = maker()();
        engine->settings().setInt(progress::kValueMaxLevel, c.storedBest);
        std::ostringstream out;
        EXPECT_TRUE(checkCampaign(*engine, c.level, c.level, out)) << out.str();
        EXPECT_NE(out.str().find("level " + std::to_string(c.level) + ": finished"), std::string::npos)
            << out.str();
    }
}

TEST_F(CampaignCheck, ReportsTheSameLinesInLevelOrderWhateverTheJobs) {
    std::ostringstream alone;
    ASSERT_TRUE(checkLevels(maker(), 1, 4, 1, alone)) << alone.str();
    const std::regex line(R"(level (\d): finished, diamonds (\d+)/\2, [\d.]+ s, \d+ frames)");
    std::istringstream lines(levelLines(alone.str()));
    int expected = 1;
    for (std::string l; std::getline(lines, l); ++expected) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        EXPECT_EQ(m[1], std::to_string(expected));
    }
    EXPECT_EQ(expected, 5);
    EXPECT_NE(alone.str().find("finished 4 of 4 levels"), std::string::npos) << alone.str();

    for (const int jobs : {2, 3, 8}) {
        std::ostringstream shared;
        EXPECT_TRUE(checkLevels(maker(), 1, 4, jobs, shared)) << shared.str();
        EXPECT_EQ(levelLines(shared.str()), levelLines(alone.str())) << jobs << " jobs";
    }
}

// The check's engines leave the drawn motion out; the game they play is the one a drawn game plays (levels
// with the view turning, zooms and bursts among them).
TEST_F(CampaignCheck, PlaysTheSameWithTheDrawnMotionLeftOut) {
    Engine::Options undrawnOptions;
    undrawnOptions.placesDrawnMotion = false;
    std::ostringstream drawn, undrawn;
    ASSERT_TRUE(checkLevels(maker(), 12, 15, 2, drawn)) << drawn.str();
    ASSERT_TRUE(checkLevels(test::gameEnginesWith(undrawnOptions), 12, 15, 2, undrawn)) << undrawn.str();
    EXPECT_EQ(levelLines(undrawn.str()), levelLines(drawn.str()));
}

// Level 2 of the fixture has nothing in it: it cannot be finished, the others still are, and the check fails.
TEST_F(CampaignCheck, ALevelThatCannotBeFinishedFailsTheCheckWithAnyJobs) {
    for (const int jobs : {1, 3}) {
        std::ostringstream out;
        EXPECT_FALSE(checkLevels(maker(ARROWDASH_TEST_FIXTURES "/autoplay"), 1, 3, jobs, out)) << jobs;
        EXPECT_NE(out.str().find("level 1: finished"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("level 2: died"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("level 3: finished"), std::string::npos) << out.str();
        EXPECT_NE(out.str().find("finished 2 of 3 levels"), std::string::npos) << out.str();
    }
}

TEST(CampaignCheckOptions, RefusesJobsItCannotUse) {
    test::TempDir dir;
    for (const std::string& args :
         std::vector<std::string>{"--jobs 0", "--jobs x", "--jobs 2 --data-dir " + dir.path().string()}) {
        const test::ProgramRun run = test::runProgram("--headless --autoplay --levels 1-1 " + args, "", dir);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.err.find("--jobs"), std::string::npos) << args << ": " << run.err;
    }
}

}  // namespace
}  // namespace engine
