// The real program playing the real game: a script entering level 1, and the autoplay checker.
#include <gtest/gtest.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "support/program.hpp"

namespace engine::test {
namespace {

const std::string kEnterLevelOne =
    "frames 2\n"
    "press MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel\n"
    "wait 0.3\n"
    "press LevelCanvas/HelpPanel/Card/Close\n";

/// The lines of `out` that parse as JSON objects (what the dump commands print).
std::vector<nlohmann::json> dumps(const std::string& out) {
    std::vector<nlohmann::json> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_object()) found.push_back(json);
    }
    return found;
}

TEST(GameRun, PressingLevelOnePlacesItAndTheCharacterOnItsStartPiece) {
    TempDir dir;
    const ProgramRun run =
        runProgram("--headless --data-dir " + dir.path().string(),
                   kEnterLevelOne + "frames 1\ndump scene Level1/Pieces/Start\ndump scene 0\n", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto found = dumps(run.out);
    ASSERT_EQ(found.size(), 2u) << run.out;
    const nlohmann::json& start = found[0];
    const nlohmann::json& character = found[1];
    EXPECT_EQ(start["tag"], "LevelUp");
    EXPECT_EQ(character["tag"], "Player");
    // Placed half a unit below the start piece's centre, it still overlaps the piece a moment later.
    EXPECT_NEAR(character["position"][0].get<float>(), start["position"][0].get<float>(), 0.01f);
    EXPECT_NEAR(character["position"][1].get<float>(), start["position"][1].get<float>(), 0.5f);
}

TEST(GameRun, AutoplayedScriptFinishesLevelOneAndTheProgressShowsIt) {
    TempDir dir;
    const ProgramRun run = runProgram("--headless --data-dir " + dir.path().string(),
                                      kEnterLevelOne + "autoplay on\nwait 30\ndump prefs\n", dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto found = dumps(run.out);
    ASSERT_EQ(found.size(), 1u) << run.out;
    const nlohmann::json& prefs = found[0];
    EXPECT_GE(prefs["ValuePlayLevel"]["value"].get<int>(), 1);
    EXPECT_GE(prefs["ValueMaxLevel"]["value"].get<int>(), 2);
    EXPECT_EQ(prefs["ItemsLevel1"]["value"], "True");
    const int diamonds = prefs["ItemsCountLevel1"]["value"].get<int>();
    EXPECT_GT(diamonds, 0);
    EXPECT_GE(prefs["DiamondTotal"]["value"].get<int>(), diamonds);
}

TEST(GameRun, AScriptSeesTheFirstArrowTurnGreenAsTheCharacterReachesIt) {
    // 150 frames from the help card's close: the arrow lights well inside them and the character, tapping
    // nothing, is still running (it runs into the hazards past the arrow some 40 frames after it lit).
    constexpr int kFrames = 150;
    TempDir dir;
    std::string script = kEnterLevelOne;
    for (int frame = 0; frame < kFrames; ++frame)
        script += "frames 1\ndump scene Level1/Arrows/Arrow\ndump scene 0\n";
    const ProgramRun run = runProgram("--headless --data-dir " + dir.path().string(), script, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto found = dumps(run.out);
    ASSERT_EQ(found.size(), 2u * kFrames) << run.out;
    int lit = -1;
    for (int frame = 0; frame < kFrames; ++frame) {
        const nlohmann::json& arrow = found[2 * static_cast<size_t>(frame)];
        const nlohmann::json& character = found[2 * static_cast<size_t>(frame) + 1];
        const std::string sprite = arrow["sprite"];
        if (lit < 0 && sprite == "GreenArrow") {
            lit = frame;
            // Lit as the character reaches the tile, not a tile and a half before it.
            const float gap = arrow["position"][1].get<float>() - character["position"][1].get<float>();
            EXPECT_LT(gap, 0.8f) << "the character was this far short of the arrow's centre";
            EXPECT_GT(gap, 0.0f);
        }
        EXPECT_EQ(sprite, lit < 0 ? "ArrowUp" : "GreenArrow") << "frame " << frame;
    }
    EXPECT_GT(lit, 0) << "the arrow never turned green";
}

TEST(GameRun, AutoplayCheckerReportsEachLevelAndASummary) {
    TempDir dir;
    const ProgramRun run = runProgram("--headless --autoplay --levels 1-2", "", dir);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::regex level(R"(level (\d+): finished, diamonds (\d+)/(\d+), [\d.]+ s, \d+ frames)");
    int levels = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, level)) continue;
        ++levels;
        EXPECT_EQ(m[2], m[3]) << line;
    }
    EXPECT_EQ(levels, 2) << run.out;
    EXPECT_NE(run.out.find("finished 2 of 2 levels"), std::string::npos) << run.out;
}

TEST(GameRun, AutoplayRefusesABadRange) {
    TempDir dir;
    const ProgramRun run = runProgram("--headless --autoplay --levels 9-3", "", dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--levels"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace engine::test
