// The pause: game time, updates, physics and timed sequences stand still while paused and during the
// countdown; P / Start / Back / the window focus drive it; the time scale the game set is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pause.hpp"
#include "engine/scene_object.hpp"
#include "support/headless.hpp"

namespace engine {
namespace {

using test::HeadlessTest;
using State = PauseSystem::State;

// Counts its every-frame calls and finishes a timed wait.
class Clockwork : public Component {
  public:
    int updates = 0;
    bool waited = false;
    void start() override { startSequence(afterHalfASecond()); }
    void update() override { ++updates; }
    Sequence afterHalfASecond() {
        co_await wait(0.5f);
        waited = true;
    }
};

class PauseTest : public HeadlessTest {
  protected:
    PauseTest() {
        clock = &engine.scene().create("Clock").addComponent<Clockwork>();
        pause.setHandlers(
            [this] { return allowed; },
            [this](State state, int left) { changes.push_back(name(state) + std::to_string(left)); });
        frames(1);
    }
    static std::string name(State state) {
        return state == State::Running ? "run" : state == State::Paused ? "paused" : "count";
    }
    void key(const std::string& name) {
        engine.input().pressKey(name);
        frames(1);
    }

    PauseSystem& pause = pauseSystem(engine);
    Clockwork* clock = nullptr;
    bool allowed = true;
    std::vector<std::string> changes;
};

TEST_F(PauseTest, NothingOfTheGameRunsWhilePausedNorDuringTheCountdown) {
    engine.time().setTimeScale(0.5f);
    key("p");
    ASSERT_EQ(pause.state(), State::Paused);
    const int updates = clock->updates;
    const double gameTime = engine.time().time();
    frames(120);
    EXPECT_EQ(clock->updates, updates);
    EXPECT_EQ(engine.time().time(), gameTime);
    EXPECT_FALSE(clock->waited);

    pause.resume();
    frames(3 * 60 - 1);
    EXPECT_EQ(pause.state(), State::CountingDown);
    EXPECT_EQ(clock->updates, updates);
    frames(1);
    EXPECT_EQ(pause.state(), State::Running);
    EXPECT_EQ(changes, (std::vector<std::string>{"paused0", "count3", "count2", "count1", "run0"}));
    // The game's own time scale is untouched: the half-second wait takes about a second of frames.
    EXPECT_EQ(engine.time().timeScale(), 0.5f);
    frames(50);
    EXPECT_FALSE(clock->waited);
    frames(10);
    EXPECT_TRUE(clock->waited);
    EXPECT_GT(clock->updates, updates + 50);
}

TEST_F(PauseTest, KeysAndButtonsPauseResumeAndPauseAgain) {
    engine.input().pressButton(GamepadButton::Start);
    frames(1);
    EXPECT_EQ(pause.state(), State::Paused);
    key("escape");  // Back resumes
    EXPECT_EQ(pause.state(), State::CountingDown);
    key("escape");  // and does nothing more during the countdown
    EXPECT_EQ(pause.state(), State::CountingDown);
    key("p");  // P pauses again
    EXPECT_EQ(pause.state(), State::Paused);
    key("p");
    EXPECT_EQ(pause.state(), State::CountingDown);
    pause.stop();
    EXPECT_EQ(pause.state(), State::Running);
    EXPECT_FALSE(engine.time().paused());
}

TEST_F(PauseTest, APauseComesOnlyWhenTheGameAllowsOne) {
    allowed = false;
    key("p");
    pause.focusLost();
    EXPECT_EQ(pause.state(), State::Running);
    EXPECT_TRUE(changes.empty());
    pause.setHandlers({}, {});
    key("p");
    EXPECT_EQ(pause.state(), State::Running);
}

TEST_F(PauseTest, ComingBackToTheWindowCountsDownOnlyAfterAFocusPause) {
    pause.focusLost();
    EXPECT_EQ(pause.state(), State::Paused);
    pause.focusGained();
    EXPECT_EQ(pause.state(), State::CountingDown);
    // A pause the player asked for stays up when the window comes back.
    key("p");
    pause.focusLost();
    pause.focusGained();
    EXPECT_EQ(pause.state(), State::Paused);
}

TEST_F(PauseTest, ASceneLoadEndsThePause) {
    engine.registerScene("Other", [](Engine&) {});
    key("p");
    ASSERT_TRUE(engine.loadSceneNow("Other"));
    EXPECT_EQ(pause.state(), State::Running);
    EXPECT_FALSE(engine.time().paused());
}

}  // namespace
}  // namespace engine
