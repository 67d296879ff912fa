// The look-ahead of the physics clock: physicsStepsIn tells, before a frame, how many physics steps that
// frame will run, whatever the frame length, the time scale or the pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/headless.hpp"

namespace engine::test {
namespace {

/// Counts the physics steps of each frame.
class StepCounter : public EngineSystem {
  public:
    void fixedStep(float /*seconds*/) override { ++steps; }
    int steps = 0;
};

class PhysicsClockTest : public HeadlessTest {
  protected:
    PhysicsClockTest() : counter(engine.addSystem(std::make_unique<StepCounter>())) {}

    /// Runs `frames` frames of `seconds`, each checked against the forecast made just before it.
    void expectForecastHolds(float seconds, int frames) {
        for (int i = 0; i < frames; ++i) {
            const int forecast = engine.physicsStepsIn(seconds);
            counter.steps = 0;
            engine.frame(seconds);
            ASSERT_EQ(counter.steps, forecast) << "frame " << i << " of " << seconds << " s";
        }
    }

    StepCounter& counter;
};

TEST_F(PhysicsClockTest, ForetellsTheStepsOfTheNextFrame) {
    struct Case {
        float seconds;
        float timeScale;
        bool paused;
    };
    // At 60 frames a second some frames run no step; at 30 a second some run two; a stall counts as four game
    // frames; a slowed or stopped clock and the pause run fewer or none.
    for (const Case c : {Case{1.0f / 60, 1, false}, Case{1.0f / 30, 1, false}, Case{0.5f, 1, false},
                         Case{1.0f / 60, 0.5f, false}, Case{1.0f / 60, 0, false}, Case{1.0f / 60, 1, true}}) {
        SCOPED_TRACE(testing::Message()
                     << c.seconds << " s, scale " << c.timeScale << (c.paused ? ", paused" : ""));
        engine.time().setTimeScale(c.timeScale);
        engine.time().setPaused(c.paused);
        expectForecastHolds(c.seconds, 61);
    }
    EXPECT_EQ(engine.physicsStepsIn(0.5f), 0) << "still paused";
    engine.time().setPaused(false);
    engine.time().setTimeScale(1);
    engine.setPhysicsPhase(0);
    EXPECT_EQ(engine.physicsStepsIn(0.5f), 3) << "a stall runs four game frames, a fifteenth of a second";
}

TEST_F(PhysicsClockTest, APhaseSetBetweenFramesShiftsWhichFramesRunTheSteps) {
    // At 60 frames a second five steps fall in every six frames; the six phases a frame can meet the steps
    // in (multiples of 1/300 s) each leave out another frame.
    std::vector<std::string> patterns;
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        engine.setPhysicsPhase(k / 300.0);
        EXPECT_NEAR(engine.physicsPhase(), k / 300.0, 1e-12);
        std::string pattern;
        for (int frame = 0; frame < 6; ++frame) {
            counter.steps = 0;
            engine.frame(1.0f / 60);
            pattern += static_cast<char>('0' + counter.steps);
        }
        EXPECT_EQ(std::count(pattern.begin(), pattern.end(), '1'), 5) << pattern;
        patterns.push_back(pattern);
    }
    std::sort(patterns.begin(), patterns.end());
    EXPECT_EQ(std::unique(patterns.begin(), patterns.end()), patterns.end()) << "six different phases";
    engine.setPhysicsPhase(-1);
    EXPECT_EQ(engine.physicsPhase(), 0);
    engine.setPhysicsPhase(1);
    EXPECT_LT(engine.physicsPhase(), Time::kFixedStep);
}

}  // namespace
}  // namespace engine::test
