// The fair tap window, measured in the real game by position: a level is still finished when every turn is
// tapped just inside the early or the late edge of the span where the look-ahead line is on its arrow, and
// lost when the turns are due past that span (the line has left the arrow, so no tap comes and the
// character runs on into the wall).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "engine/log.hpp"
#include "scenes/scenes.hpp"

namespace engine {
namespace {

const std::filesystem::path kResources = std::filesystem::path(ARROWDASH_ASSETS_DIR) / "resources";
// How far inside each edge the taps go: one frame of running at the fastest speed (5.3 units a second) and a
// little more, since a tap lands on the first frame past its point.
constexpr float kInside = 0.11f;

nlohmann::json readJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in);
}

/// Character positions along the run, from an arrow's centre, at which the look-ahead line is on it.
struct Span {
    float earliest = 0;
    float latest = 0;
};

/// The span of the level's first arrow, from its collider (which stands off the tile towards the run that
/// comes to it) and the character's look-ahead.
Span arrowSpan(int level) {
    float castStart = 0;
    float castEnd = 0;
    const auto character = readJson(kResources / "Prefabs" / "Character" / "0.json");
    for (const auto& child : character["children"]) {
        if (child["name"] == "CastStart") castStart = child["position"][1].get<float>();
        if (child["name"] == "CastEnd") castEnd = child["position"][1].get<float>();
    }
    const auto root = readJson(kResources / "Prefabs" / ("Level" + std::to_string(level) + ".json"));
    for (const auto& group : root["children"]) {
        if (group["name"] != "Arrows") continue;
        for (const auto& c : group["children"][0]["components"]) {
            if (c["type"] != "BoxCollider") continue;
            const int axis = c["offset"][0].get<float>() != 0 ? 0 : 1;
            const float middle = std::abs(c["offset"][axis].get<float>());
            const float length = c["size"][axis].get<float>();
            return {middle - length / 2 - castEnd, middle + length / 2 - castStart};
        }
    }
    ADD_FAILURE() << "level " << level << " has no arrow collider";
    return {};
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
    const Span span = arrowSpan(level);
    EXPECT_TRUE(finishedWithTurnsAt(level, span.earliest + kInside)) << "early edge";
    EXPECT_TRUE(finishedWithTurnsAt(level, span.latest - kInside)) << "late edge";
    EXPECT_FALSE(finishedWithTurnsAt(level, span.latest + 0.35f)) << "past the window";
}

INSTANTIATE_TEST_SUITE_P(Levels, TapWindow, ::testing::Values(1, 10, 50, 100, 144));

}  // namespace
}  // namespace engine
