// Game frames of one length on every display: a 60 Hz display with jitter runs one a frame, faster ones
// fewer, slower ones more, and a stall is not caught up.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame_clock.hpp"

namespace engine {
namespace {

struct Display {
    const char* name;
    std::vector<double> frameSeconds;  // repeated for a second of display time
    int gameFramesPerSecond;
    int mostInOneCall;
};

TEST(GameFrameClock, EveryDisplayRunsSixtyGameFramesASecond) {
    const Display displays[] = {
        {"60 Hz", {1.0 / 60}, 60, 1},   {"60 Hz with jitter", {0.0172, 0.0161, 0.0169, 0.0165}, 60, 1},
        {"120 Hz", {1.0 / 120}, 60, 1}, {"144 Hz", {1.0 / 144}, 60, 1},
        {"30 Hz", {1.0 / 30}, 60, 2},   {"75 Hz", {1.0 / 75}, 60, 1},
    };
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        GameFrameClock clock;
        double shown = 0;
        int frames = 0;
        int most = 0;
        for (size_t i = 0; shown < 10.0 - 1e-9; ++i) {
            const double s = d.frameSeconds[i % d.frameSeconds.size()];
            shown += s;
            const int n = clock.framesFor(s);
            frames += n;
            most = n > most ? n : most;
        }
        EXPECT_NEAR(frames, 10 * d.gameFramesPerSecond, 1);
        EXPECT_EQ(most, d.mostInOneCall);
    }
}

TEST(GameFrameClock, AStallRunsAFewFramesAndIsNotCaughtUp) {
    GameFrameClock clock;
    EXPECT_EQ(clock.framesFor(1.0 / 60), 1);
    EXPECT_EQ(clock.framesFor(2.5), GameFrameClock::kMaxFramesPerCall);
    EXPECT_EQ(clock.framesFor(1.0 / 60), 1);
    EXPECT_EQ(clock.framesFor(0), 0);
    EXPECT_EQ(clock.framesFor(-1), 0);
    EXPECT_FLOAT_EQ(clock.frameSeconds(), 1.0f / 60);
    EXPECT_FLOAT_EQ(GameFrameClock(64).frameSeconds(), 1.0f / 64);
}

}  // namespace
}  // namespace engine
