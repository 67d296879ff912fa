// The headless runner is a fixed clock and a seed: the same seed and script give the same game, byte for
// byte, so a bug report's script replays exactly what the reporter saw.

#include <string>

#include <gtest/gtest.h>

#include "support/program.hpp"

namespace engine::test {
namespace {

// Levels 1 and 2 with the autoplay player, the scene and the progress dumped along the way.
const std::string kScript =
    "frames 2\n"
    "press MapCanvas/MenuLevel/LevelScroll/Pages/Page1/1/ButtonLevel\n"
    "wait 0.3\n"
    "press LevelCanvas/HelpPanel/Card/Close\n"
    "dump scene\n"
    "dump prefs\n"
    "autoplay on\n"
    "wait 20\n"
    "dump scene\n"
    "wait 40\n"
    "dump scene\n"
    "dump prefs\n";

TEST(Determinism, TheSameSeedAndScriptGiveTheSameDumps) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        TempDir dir;
        const ProgramRun played =
            runProgram("--headless --seed 1234 --data-dir " + dir.path().string(), kScript, dir);
        ASSERT_EQ(played.status, 0) << played.err;
        ASSERT_NE(played.out.find("\"ItemsLevel2\""), std::string::npos)
            << "the run did not reach level 2's end";
        if (run == 0) {
            first = played.out;
        } else {
            // Compared as one string: EXPECT_EQ prints the first difference.
            EXPECT_EQ(played.out, first);
        }
    }
}

}  // namespace
}  // namespace engine::test
