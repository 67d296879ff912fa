// The green cue tells the truth in every level of the committed campaign, as the level generator checks it:
// tapping every arrow and jump tile on the first frame it turns green, and again on the last frame the
// look-ahead line is on it, finishes the level, in a snail run too, and every green span lasts the level's
// fair window. The check itself catches an arrow lit too early or too briefly.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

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
constexpr int kShard = 18;
#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers a level plays about fifteen times slower: the plain build checks the content whole,
// this one the code paths with the first levels.
constexpr int kLevelsChecked = kShard;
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
        for (const std::string& fault : truth.faults) ADD_FAILURE() << "level " << level << ": " << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, GreenTruthCampaign, ::testing::Range(1, kLevelsChecked + 1, kShard));

/// Level 1 with its first arrow's collider replaced, in an overlay of the shipped resources.
class MisdrawnArrow : public GreenTruthTest {
  protected:
    void redrawFirstArrow(const nlohmann::json& collider) {
        std::ifstream in(std::filesystem::path(ARROWDASH_ASSETS_DIR) / "resources" / "Prefabs" /
                         "Level1.json");
        nlohmann::json level = nlohmann::json::parse(in);
        for (auto& group : level["children"]) {
            if (group["name"] != "Arrows") continue;
            for (auto& c : group["children"][0]["components"])
                if (c["type"] == "BoxCollider") c = collider;
        }
        std::filesystem::create_directories(overlay.path() / "Prefabs");
        std::ofstream(overlay.path() / "Prefabs" / "Level1.json") << level.dump();
    }
    test::TempDir overlay;
};

TEST_F(MisdrawnArrow, LitBeforeATapWouldTurnSafelyIsALie) {
    // A square a third bigger than the tile, as the campaign had: the line meets it a unit and a half early.
    redrawFirstArrow({{"type", "BoxCollider"}, {"size", {1.32, 1.32}}, {"trigger", true}});
    const GreenTruth truth = checkGreenTruth(test::gameEngines(overlay.path()), 1, 18);
    EXPECT_FALSE(truth.truthful);
    EXPECT_NE(
        truth.summary().find("first green frame, the run was lost after the tap on the arrow at (0, 7)"),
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

}  // namespace
}  // namespace engine
