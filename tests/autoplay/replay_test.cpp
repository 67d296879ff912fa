// Runs recorded in the real game scene and played again in a fresh engine: the same outcome for a finish, a
// fall, a run through several levels, a snail run, a retry, a pause and an assisted run; a tap moved or taken
// away makes the outcome differ.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "autoplay/replay_player.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/rules/assist.hpp"
#include "game/rules/progress.hpp"
#include "scenes/scenes.hpp"
#include "support/engines.hpp"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kPlayAgain = "LevelCanvas/GameOverPanel/Card/PlayAgain";
constexpr const char* kSnail = "LevelCanvas/GameOverPanel/Card/Snail";
constexpr const char* kBack = "LevelCanvas/Back";

/// A fresh engine on the shipped content seeded with `seed`, as the game is at a player's.
std::unique_ptr<Engine> playersEngine(uint64_t seed) {
    Engine::Options options;
    options.seed = seed;
    auto engine = std::make_unique<Engine>(options);
    installDesktopServices(*engine);
    registerGame(*engine);
    return engine;
}

/// A player at the real game: an engine with a history of its own (its own seed, a while on the map, some
/// random draws), unlike the fresh one a replay plays in; its recorder hands every finished replay to `kept`.
class Player {
  public:
    struct Start {
        int maxLevel = 1;
        int snails = 0;
        bool assist = false;
        /// Character slots already unlocked, and the sign-in reward had.
        std::vector<int> unlocked = {};
        bool signedIn = false;
    };

    explicit Player(const Start& start) : engine_(playersEngine(977)) {
        runRecorder(*engine_).setSink([this](const Replay& replay) { kept.push_back(replay); });
        SettingsStore& settings = engine_->settings();
        settings.setInt(progress::kHelpPanel, 1);
        settings.setInt(progress::kValueMaxLevel, start.maxLevel);
        settings.setInt(progress::kCheck, 1);
        settings.setInt(progress::choosed(0), 1);
        settings.setInt(progress::kSnail, start.snails);
        setAssist(settings, start.assist);
        for (const int slot : start.unlocked) settings.setInt(progress::unlocked(slot), 1);
        if (start.signedIn) settings.setInt(progress::kFBCharacter, 1);
        engine_->loadSceneNow("LevelGame");
        engine_->frame(kFrame);
        // A while on the map, at an uneven frame time: the physics clock is left part way into a step.
        for (int i = 0; i < 7; ++i) engine_->frame(0.0123f);
        for (int i = 0; i < 5; ++i) engine_->random().range(0, 100);
    }

    void enter(int level) {
        Button* button = levelButtonOnMap(*engine_, level);
        ASSERT_TRUE(button && button->press()) << "level " << level << " cannot be entered";
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine_->frame(kFrame);
    }
    void autoplay(bool on) { engine::autoplay(*engine_).setEnabled(on); }
    /// Plays on until the game-over card shows (at most `limit` seconds), then lets its buttons wake.
    void untilGameOver(float limit = 60) {
        // A card still up from the last fall goes first.
        for (int i = 0; i < 600 && gameOverShown(); ++i) engine_->frame(kFrame);
        for (int i = 0; i < static_cast<int>(limit * 60) && !gameOverShown(); ++i) engine_->frame(kFrame);
        ASSERT_TRUE(gameOverShown()) << "no fall within " << limit << " s";
        seconds(2);
    }
    void press(const std::string& path) {
        SceneObject* object = engine_->scene().findPath(path);
        Button* button = object ? object->getComponent<Button>() : nullptr;
        ASSERT_TRUE(button && button->press()) << path;
    }
    void key(const std::string& name) {
        engine_->input().pressKey(name);
        engine_->frame(kFrame);
    }
    bool paused() const { return engine_->time().paused(); }
    /// Enters `level` with a press inside a frame, where a tap on the button lands in the window.
    void enterInFrame(int level) {
        Button* button = levelButtonOnMap(*engine_, level);
        ASSERT_NE(button, nullptr);
        struct Presser : EngineSystem {
            Button* button = nullptr;
            void beforeUpdate() override {
                if (button) std::exchange(button, nullptr)->press();
            }
        };
        if (!presser_) presser_ = &engine_->addSystem(std::make_unique<Presser>());
        static_cast<Presser*>(presser_)->button = button;
        engine_->frame(kFrame);
    }
    bool gameOverShown() const {
        const UIManager* screens = UIManager::_instance.get();
        return screens && screens->GameOverShownPanel && screens->GameOverShownPanel->activeInHierarchy();
    }

    std::vector<Replay> kept;

  private:
    std::unique_ptr<Engine> engine_;
    EngineSystem* presser_ = nullptr;
};

struct RunCase {
    const char* name;
    Player::Start start;
    std::function<void(Player&)> play;
    const char* end;
    /// At least this many levels finished.
    size_t levelsFinished;
    friend void PrintTo(const RunCase& c, std::ostream* out) { *out << c.name; }
};

const std::vector<RunCase>& runCases() {
    static const std::vector<RunCase> cases = {
        // A finish, then the way back to the map while the next level runs.
        {"Finish",
         {3},
         [](Player& p) {
             p.enter(3);
             p.autoplay(true);
             p.seconds(45);
             p.press(kBack);
         },
         "left",
         1},
        {"EnteredInAFrame",
         {3},
         [](Player& p) {
             p.enterInFrame(3);
             p.autoplay(true);
             p.seconds(40);
             p.autoplay(false);
             p.untilGameOver();
         },
         "fall",
         1},
        {"Fall",
         {2},
         [](Player& p) {
             p.enter(2);
             p.untilGameOver();
         },
         "fall",
         0},
        {"SeveralLevels",
         {5},
         [](Player& p) {
             p.enter(5);
             p.autoplay(true);
             p.seconds(100);
             p.autoplay(false);
             p.untilGameOver();
         },
         "fall",
         3},
        // A fall, then a snail that finishes the level and hands the run back, then a fall.
        {"Snail",
         {4, 2},
         [](Player& p) {
             p.enter(4);
             p.untilGameOver();
             p.press(kSnail);
             p.autoplay(true);
             p.seconds(60);
             p.autoplay(false);
             p.untilGameOver();
         },
         "fall",
         1},
        // The snail pressed as the last thing, with no tap after it.
        {"SnailAlone",
         {2, 2},
         [](Player& p) {
             p.enter(2);
             p.untilGameOver();
             p.press(kSnail);
             p.untilGameOver();
         },
         "fall",
         0},
        {"Retry",
         {2},
         [](Player& p) {
             p.enter(2);
             p.untilGameOver();
             p.press(kPlayAgain);
             p.autoplay(true);
             p.seconds(40);
             p.autoplay(false);
             p.untilGameOver();
         },
         "fall",
         1},
        // Paused twice on the way (P, a while, P and its countdown): no game time passes, nothing changes.
        {"Paused",
         {6},
         [](Player& p) {
             p.enter(6);
             p.autoplay(true);
             p.seconds(5);
             p.key("p");
             ASSERT_TRUE(p.paused());
             p.seconds(2);
             p.key("p");
             p.seconds(12);
             ASSERT_FALSE(p.paused());
             p.key("p");
             p.seconds(0.5f);
             p.key("p");
             p.seconds(40);
             p.autoplay(false);
             p.untilGameOver();
         },
         "fall",
         1},
        {"Assisted",
         {6, 0, true},
         [](Player& p) {
             p.enter(6);
             p.autoplay(true);
             p.seconds(50);
             p.autoplay(false);
             p.untilGameOver();
         },
         "fall",
         1},
        // A player who has characters already: the roster announces none of them again, as it did not
        // in the run.
        {"CharactersUnlocked",
         {1, 0, false, {1, 2}, true},
         [](Player& p) {
             p.enter(1);
             p.autoplay(true);
             p.seconds(70);
             p.autoplay(false);
             p.untilGameOver();
         },
         "fall",
         2},
    };
    return cases;
}

class RecordedRun : public ::testing::TestWithParam<RunCase> {
  protected:
    RecordedRun() { log().setEcho(false); }
    ~RecordedRun() override { log().setEcho(true); }

    /// The case played by a player; its last kept replay as its file holds it, and its ghost as recorded
    /// (the file rounds the points).
    std::pair<Replay, GhostPath> record() {
        Player player(GetParam().start);
        GetParam().play(player);
        if (player.kept.empty()) {
            ADD_FAILURE() << "no replay was kept";
            return {};
        }
        ReplayRead read = readReplay(writeReplay(player.kept.back()));
        if (!read.replay) {
            ADD_FAILURE() << "the replay does not read back: " << read.error;
            return {};
        }
        return {*read.replay, player.kept.back().ghost};
    }
};

TEST_P(RecordedRun, PlaysAgainToTheSameOutcome) {
    const auto [replay, path] = record();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(replay.outcome.end, GetParam().end);
    EXPECT_GE(replay.outcome.levels.size(), GetParam().levelsFinished);
    EXPECT_EQ(replay.assist, GetParam().start.assist);
    EXPECT_FALSE(replay.taps.empty() && GetParam().levelsFinished > 0);

    const ReplayVerdict verdict = playReplay(replay, test::gameEngines());
    EXPECT_EQ(verdict.status, ReplayVerdict::Status::Match) << verdict.difference;
    EXPECT_EQ(verdict.seen, replay.outcome);
    // Not only the outcome: the runner went the same way, step for step, jumps included.
    // (The replay plays a moment past the recorded end, so its path may be longer.)
    ASSERT_GE(verdict.seenPath.points.size(), path.points.size());
    const std::vector<std::pair<float, float>> seen(
        verdict.seenPath.points.begin(),
        verdict.seenPath.points.begin() + static_cast<std::ptrdiff_t>(path.points.size()));
    EXPECT_EQ(seen, path.points);
}

INSTANTIATE_TEST_SUITE_P(Runs, RecordedRun, ::testing::ValuesIn(runCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class AlteredRun : public ::testing::Test {
  protected:
    AlteredRun() { log().setEcho(false); }
    ~AlteredRun() override { log().setEcho(true); }
};

TEST_F(AlteredRun, AMovedOrMissingTapChangesTheOutcome) {
    Player player({5});
    player.enter(5);
    player.autoplay(true);
    player.seconds(70);
    player.autoplay(false);
    player.untilGameOver();
    ASSERT_FALSE(player.kept.empty());
    const Replay recorded = player.kept.back();
    ASSERT_GE(recorded.taps.size(), 6u);

    struct Alteration {
        const char* name;
        std::function<void(Replay&)> apply;
    };
    const Alteration alterations[] = {
        {"the third tap half a second late", [](Replay& r) { r.taps[2].step += 25; }},
        {"the third tap left out", [](Replay& r) { r.taps.erase(r.taps.begin() + 2); }},
        {"the last tap left out", [](Replay& r) { r.taps.pop_back(); }},
    };
    for (const Alteration& alteration : alterations) {
        SCOPED_TRACE(alteration.name);
        Replay altered = recorded;
        alteration.apply(altered);
        const ReplayVerdict verdict = playReplay(altered, test::gameEngines());
        EXPECT_EQ(verdict.status, ReplayVerdict::Status::Differs);
        EXPECT_FALSE(verdict.difference.empty());
        EXPECT_NE(verdict.seen, recorded.outcome);
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The jump a tap launches (one of four) and a fall's sound are random draws: a run's draws start from its
// recorded seed, whatever the engine drew before, so a replay shows the same jumps.
TEST(RunSeed, ARunsRandomDrawsStartFromItsSeedWhateverCameBefore) {
    log().setEcho(false);
    std::vector<std::vector<int>> draws;
    for (const uint64_t engineSeed : {1u, 2u}) {
        const std::unique_ptr<Engine> engine = playersEngine(engineSeed);
        engine->loadSceneNow("LevelGame");
        for (uint64_t i = 0; i < engineSeed * 3; ++i) engine->random().range(0, 10);
        runRecorder(*engine).setNextSeed(4242);
        Button* button = levelButtonOnMap(*engine, 2);
        ASSERT_TRUE(button && button->press());
        EXPECT_EQ(runRecorder(*engine).replay().seed, 4242u);
        std::vector<int> drawn;
        for (int i = 0; i < 8; ++i) drawn.push_back(engine->random().range(1, 5));
        draws.push_back(drawn);
    }
    EXPECT_EQ(draws[0], draws[1]);
    log().setEcho(true);
}

}  // namespace
}  // namespace engine
