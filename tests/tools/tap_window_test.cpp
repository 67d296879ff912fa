// The fair tap window, measured in the real game: a level is still finished when every turn is tapped at the
// early or the late edge of the window the generator promised, and lost when the taps come well outside it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "platform/log.hpp"
#include "scenes/scenes.hpp"
#include "services/desktop/desktop_services.hpp"

namespace ad {
namespace {

const std::filesystem::path kResources = std::filesystem::path(ARROWDASH_ASSETS_DIR) / "resources";
// Where the look-ahead line starts, in front of the character (its template's "CastStart").
constexpr float kCastStart = 0.3f;
// How far inside each edge the taps go: one frame of running at the fastest speed (5.3 units a second) and a
// little more, since a tap lands on the first frame past its point.
constexpr float kInside = 0.11f;

/// The side of the level's arrow colliders.
float arrowSize(int level) {
    std::ifstream in(kResources / "Prefabs" / ("Level" + std::to_string(level) + ".json"));
    const auto root = nlohmann::json::parse(in);
    for (const auto& group : root["children"]) {
        if (group["name"] != "Arrows") continue;
        for (const auto& arrow : group["children"]) {
            for (const auto& c : arrow["components"]) {
                if (c["type"] == "BoxCollider") return c["size"][0].get<float>();
            }
        }
    }
    return 1;
}

bool finishedWithTurnsAt(int level, float turnAt) {
    Engine engine(Engine::Options{});
    installDesktopServices(engine);
    registerGame(engine);
    autoplay(engine).setTapPoints(turnAt, -Autoplay::kJumpLead);
    std::ostringstream out;
    return checkCampaign(engine, level, level, out);
}

class TapWindow : public ::testing::TestWithParam<int> {
  protected:
    TapWindow() { log().setEcho(false); }
    ~TapWindow() override { log().setEcho(true); }
};

TEST_P(TapWindow, TurnsTappedAtEitherEdgeOfTheWindowStillFinish) {
    const int level = GetParam();
    const float half = arrowSize(level) / 2;
    EXPECT_TRUE(finishedWithTurnsAt(level, -half + kInside)) << "early edge";
    EXPECT_TRUE(finishedWithTurnsAt(level, half - kCastStart - kInside)) << "late edge";
    EXPECT_FALSE(finishedWithTurnsAt(level, -half - 0.35f)) << "well before the window";
}

INSTANTIATE_TEST_SUITE_P(Levels, TapWindow, ::testing::Values(1, 10, 50, 100, 144));

}  // namespace
}  // namespace ad
