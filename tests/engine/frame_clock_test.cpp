// Game frames of one length on every display: a 60 Hz display with jitter runs one a frame, faster ones
// fewer, slower ones more, and a stall is not caught up.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame_clock.hpp"

namespace engine {
namespace {

struct Display {
    const char* name;
    double refreshHz;                  // what the loop's FrameClock knows of the display, 0 nothing
    std::vector<double> frameSeconds;  // as measured, repeated for ten seconds of display time
    int mostInOneCall;
};

// Fed as the windowed and browser loops feed it: measured lengths through the display's FrameClock.
TEST(GameFrameClock, EveryDisplayRunsSixtyGameFramesASecond) {
    const Display displays[] = {
        {"60 Hz", 60, {1.0 / 60}, 1},
        {"60 Hz with jitter", 60, {0.0172, 0.0161, 0.0169, 0.0165}, 1},
        {"120 Hz", 120, {1.0 / 120}, 1},
        {"144 Hz", 144, {1.0 / 144}, 1},
        {"30 Hz", 30, {1.0 / 30}, 2},
        {"75 Hz", 75, {1.0 / 75}, 1},
        // A virtual display's vsync every 16 ms, and a monitor a little slow of 60: the game keeps real
        // time (counted as one game frame each, they ran 4% fast and 0.1% slow).
        {"62.5 Hz", 62.5, {0.016}, 1},
        {"62.5 Hz taken for 60", 60, {0.016}, 1},
        {"59.94 Hz", 59.94, {1.0 / 59.94}, 1},
        {"rate not known yet", 0, {1.0 / 60}, 1},
    };
    for (const Display& d : displays) {
        SCOPED_TRACE(d.name);
        FrameClock display(d.refreshHz);
        GameFrameClock clock;
        double shown = 0;
        int frames = 0;
        int most = 0;
        for (size_t i = 0; shown < 10.0 - 1e-9; ++i) {
            const double s = d.frameSeconds[i % d.frameSeconds.size()];
            shown += s;
            const int n = clock.framesFor(static_cast<float>(display.advance(s)));
            frames += n;
            most = n > most ? n : most;
        }
        EXPECT_NEAR(frames, 600, 1);
        EXPECT_EQ(most, d.mostInOneCall);
    }
}

// Where the display's rate makes the game skip a frame now and then (above 60 Hz), a press waiting in that
// display frame runs the frame due within a quarter of a frame at once; the next display frame makes up for
// it, and the game keeps real time. Further off (90 Hz, some of 144 Hz's) the press waits: the display frame
// is short.
TEST(GameFrameClock, APressDoesNotWaitForASkippedFrame) {
    struct Rate {
        const char* name;
        double hz;
        bool pressesRunAtOnce;
    };
    for (const Rate r : {Rate{"62.5 Hz", 62.5, true}, Rate{"75 Hz", 75, true}, Rate{"90 Hz", 90, false},
                         Rate{"144 Hz", 144, false}}) {
        SCOPED_TRACE(r.name);
        GameFrameClock clock;
        int frames = 0, pressesHeld = 0, pressesEarly = 0;
        for (int i = 0; i < static_cast<int>(r.hz * 10); ++i) {
            const bool press = i % 7 == 3;
            const int pressless = GameFrameClock(clock).framesFor(1 / r.hz);
            const int n = clock.framesFor(1 / r.hz, press);
            frames += n;
            EXPECT_GE(clock.leftover(), 0);
            EXPECT_LT(clock.leftover(), 1.0 / 60);
            if (press && n == 0) ++pressesHeld;
            if (press && n > pressless) ++pressesEarly;
        }
        EXPECT_NEAR(frames, 600, 1);
        if (r.pressesRunAtOnce) {
            EXPECT_EQ(pressesHeld, 0);
            EXPECT_GT(pressesEarly, 0);
        }
    }
}

TEST(GameFrameClock, AStallRunsAFewFramesAndIsNotCaughtUp) {
    GameFrameClock clock;
    EXPECT_EQ(clock.framesFor(1.0 / 60), 1);
    EXPECT_EQ(clock.framesFor(2.5), GameFrameClock::kMaxFramesPerCall);
    EXPECT_EQ(clock.framesFor(1.0 / 60), 1);
    // A stall ending part way into a frame keeps that part: what is shown next is not set back.
    EXPECT_EQ(clock.framesFor(0.4 / 60), 0);
    EXPECT_NEAR(clock.leftover(), 0.4 / 60, 1e-9);
    EXPECT_EQ(clock.framesFor(10.5 / 60), GameFrameClock::kMaxFramesPerCall);
    EXPECT_NEAR(clock.leftover(), 0.9 / 60, 1e-9);
    EXPECT_EQ(clock.framesFor(0.2 / 60), 1);
    EXPECT_EQ(clock.framesFor(0), 0);
    EXPECT_EQ(clock.framesFor(-1), 0);
    EXPECT_FLOAT_EQ(clock.frameSeconds(), 1.0f / 60);
    EXPECT_FLOAT_EQ(GameFrameClock(64).frameSeconds(), 1.0f / 64);
}

}  // namespace
}  // namespace engine
