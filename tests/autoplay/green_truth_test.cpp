// The green cue tells the truth in every level of the committed campaign, as the level generator checks it,
// in each of the six phases of the physics cycle: tapping every arrow and jump tile on the first frame it
// turns green, and again on the last frame the look-ahead line is on it, finishes the level, in a snail run
// too; every green span lasts the level's fair window and varies by at most a frame between phases; and
// every tap is needed (leaving any one out loses the run before the finish). The check itself catches an
// arrow lit too early or too briefly, and a missed turn that does not lose the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "autoplay/green_truth.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "levels/level_layout.hpp"
#include "scenes/scenes.hpp"
#include "support/engines.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

constexpr int kLevels = 144;
// Levels per test, so that the campaign is checked in parallel.
constexpr int kShard = 6;
#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers a level plays about fifteen times slower: the plain build checks the content whole,
// this one the code paths with the first levels.
constexpr int kLevelsChecked = 18;
#else
constexpr int kLevelsChecked = kLevels;
#endif

class GreenTruthTest : public ::testing::Test {
  protected:
    GreenTruthTest() { log().setEcho(false); }
    ~GreenTruthTest() override { log().setEcho(true); }
};

class GreenTruthCampaign : public GreenTruthTest, public ::testing::WithParamInterface<int> {};

TEST_P(GreenTruthCampaign, EveryTileIsSafeToTapFromItsFirstToItsLastGreenFrame) {
    for (int level = GetParam(); level < GetParam() + kShard && level <= kLevelsChecked; ++level) {
        const GreenTruth truth =
            checkGreenTruth(test::gameEngines(), level, levelgen::fairWindowFrames(level));
        EXPECT_GT(truth.tiles, 0) << "level " << level;
        EXPECT_LE(truth.phaseSpread, 1) << "level " << level;
        EXPECT_EQ(truth.leftOut, truth.tiles) << "level " << level;
        EXPECT_EQ(truth.shortcuts, 0) << "level " << level;
        ASSERT_EQ(truth.windows.size(), static_cast<size_t>(truth.tiles)) << "level " << level;
        for (const TileWindow& tile : truth.windows)
            EXPECT_GT(tile.shortest(), 0) << "level " << level << ": a tile missing in a phase";
        for (const std::string& fault : truth.faults) ADD_FAILURE() << "level " << level << ": " << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, GreenTruthCampaign, ::testing::Range(1, kLevelsChecked + 1, kShard));

/// Level 1 changed, in an overlay of the shipped resources.
class MisdrawnLevel : public GreenTruthTest {
  protected:
    nlohmann::json shipped() {
        std::ifstream in(std::filesystem::path(ARROWDASH_ASSETS_DIR) / "resources" / "Prefabs" /
                         "Level1.json");
        return nlohmann::json::parse(in);
    }
    void save(const nlohmann::json& level) {
        std::filesystem::create_directories(overlay.path() / "Prefabs");
        std::ofstream(overlay.path() / "Prefabs" / "Level1.json") << level.dump();
    }
    test::TempDir overlay;
};

/// Level 1 with its first arrow's collider replaced.
class MisdrawnArrow : public MisdrawnLevel {
  protected:
    void redrawFirstArrow(const nlohmann::json& collider) {
        nlohmann::json level = shipped();
        for (auto& group : level["children"]) {
            if (group["name"] != "Arrows") continue;
            for (auto& c : group["children"][0]["components"])
                if (c["type"] == "BoxCollider") c = collider;
        }
        save(level);
    }
};

TEST_F(MisdrawnArrow, LitBeforeATapWouldTurnSafelyIsALie) {
    // A square a third bigger than the tile, as the campaign had: the line meets it a unit and a half early.
    redrawFirstArrow({{"type", "BoxCollider"}, {"size", {1.32, 1.32}}, {"trigger", true}});
    const GreenTruth truth = checkGreenTruth(test::gameEngines(overlay.path()), 1, 18);
    EXPECT_FALSE(truth.truthful);
    EXPECT_NE(truth.summary().find(
                  "first green frame (phase 0), the run was lost after the tap on the arrow at (0, 7)"),
              std::string::npos)
        << truth.summary();
}

TEST_F(MisdrawnArrow, LitForLessThanTheFairWindowIsCaught) {
    // Along the run it covers only a fifth of a unit beyond what the line itself spans: about 8 frames.
    redrawFirstArrow(
        {{"type", "BoxCollider"}, {"size", {0.2, 1.28}}, {"offset", {-0.4, 0}}, {"trigger", true}});
    const GreenTruth truth = checkGreenTruth(test::gameEngines(overlay.path()), 1, 18);
    EXPECT_FALSE(truth.truthful);
    ASSERT_FALSE(truth.faults.empty());
    EXPECT_NE(truth.faults.front().find("arrow at (0, 7): green for "), std::string::npos) << truth.summary();
    EXPECT_NE(truth.faults.front().find("fewer than the fair 18"), std::string::npos) << truth.summary();
}

// Without the hazards that wall the path, a missed turn runs on into empty space: every tap of the level
// is then one a player could leave out, and the check names each.
TEST_F(MisdrawnLevel, AMissedTurnThatDoesNotLoseTheRunIsAWayRoundTheTap) {
    nlohmann::json level = shipped();
    for (auto& group : level["children"])
        if (group["name"] == "Hazards") group["children"] = nlohmann::json::array();
    save(level);
    const GreenTruth truth = checkGreenTruth(test::gameEngines(overlay.path()), 1, 18);
    EXPECT_FALSE(truth.truthful);
    EXPECT_GT(truth.tiles, 5);
    EXPECT_EQ(truth.leftOut, truth.tiles);
    EXPECT_EQ(truth.shortcuts, truth.tiles);
    const std::string missed = "leaving out the tap on the arrow at (0, 7), the run went on for 3.0";
    EXPECT_TRUE(std::any_of(truth.faults.begin(), truth.faults.end(), [&](const std::string& fault) {
        return fault.starts_with(missed);
    })) << truth.summary();
}

// The shipped level 1 as the generator accepted it: every phase measured, every miss fatal and quick.
TEST_F(GreenTruthTest, TheShippedFirstLevelNeedsEveryTapInEveryPhase) {
    const GreenTruth truth = checkGreenTruth(test::gameEngines(), 1, levelgen::fairWindowFrames(1));
    EXPECT_TRUE(truth.truthful) << truth.summary();
    EXPECT_EQ(truth.shortcuts, 0);
    EXPECT_GT(truth.longestMiss, 0.3f);
    EXPECT_LT(truth.longestMiss, kMissSeconds);
    EXPECT_NE(truth.summary().find("(phases within 1)"), std::string::npos) << truth.summary();
}

// Entering from the map on frame p of the six-frame physics cycle: the frames that run no step come at a
// different place after the press for each p, so the six runs meet the steps in six different ways.
TEST_F(GreenTruthTest, EachPhaseEntersTheLevelOnItsOwnFrameOfThePhysicsCycle) {
    constexpr float kFrame = 1.0f / 60;
    std::set<int> stillFrames;
    for (int phase = 0; phase < kPhysicsPhases; ++phase) {
        auto engine = test::gameEngines()();
        ASSERT_TRUE(enterLevelFromMap(*engine, 1, phase));
        int untilStill = 0;
        while (engine->physicsStepsIn(kFrame) != 0 && untilStill < 10) {
            engine->frame(kFrame);
            ++untilStill;
        }
        stillFrames.insert(untilStill);
    }
    EXPECT_EQ(stillFrames.size(), static_cast<size_t>(kPhysicsPhases));
}

}  // namespace
}  // namespace engine
