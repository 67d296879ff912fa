// Runs played in the real game, with what a player does besides steering (a question answered, a banner
// closed, the pause card, Back on the game-over card, a rewarded video and a snail, a long look at the help
// panel), are kept as replays and play again, each in a fresh game, to the outcome the game saw.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "autoplay/replay_player.hpp"
#include "autoplay/sound_state.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "backends/desktop/house_ads.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/replay_watch.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/rules/progress.hpp"
#include "scenes/scenes.hpp"
#include "services/network.hpp"
#include "services/screen_capture.hpp"

namespace engine::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kCard = "LevelCanvas/GameOverPanel/Card/";

Engine::Options gameOptions() {
    Engine::Options o;
    o.seed = 2027;
    o.headless = true;
    return o;
}

std::unique_ptr<Engine> freshGame() {
    auto engine = std::make_unique<Engine>(gameOptions());
    installDesktopServices(*engine);
    registerGame(*engine);
    return engine;
}

/// What a case starts from: the highest level reached, the snails owned, whether the help panel was seen.
struct Start {
    int maxLevel = 5;
    int snails = 0;
    bool helpSeen = true;
};

class RecordedRunTest;

struct RunCase {
    const char* name;
    Start start;
    /// What the player does, from the level map.
    std::function<void(RecordedRunTest&)> play;
    /// What the kept runs must hold besides playing again the same.
    std::function<void(const std::vector<Replay>&)> expect;
};

class RecordedRunTest : public ::testing::TestWithParam<RunCase> {
  public:
    void SetUp() override {
        log().setEcho(false);
        game = freshGame();
        runRecorder(*game).setSink([this](const Replay& replay) { kept.push_back(replay); });
        network(*game).setOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
        SettingsStore& s = game->settings();
        const Start& start = GetParam().start;
        s.setInt(progress::kValueMaxLevel, start.maxLevel);
        s.setInt(progress::kHelpPanel, start.helpSeen ? 1 : 0);
        s.setInt(progress::kCheck, 1);
        s.setInt(progress::choosed(0), 1);
        s.setInt(progress::kSnail, start.snails);
        ASSERT_TRUE(game->loadSceneNow("LevelGame"));
        frames(1);
    }
    void TearDown() override { log().setEcho(true); }

    void frames(int count) {
        for (int i = 0; i < count; ++i) game->frame(kFrame);
    }
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    /// Frames until `done`, at most `limit` of them; false when it never came.
    bool until(const std::function<bool()>& done, int limit = 60 * 120) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }

    /// Enters `level` from the map the way a tap on its button does.
    void enter(int level) {
        Button* button = levelButtonOnMap(*game, level);
        ASSERT_NE(button, nullptr) << "level " << level;
        ASSERT_TRUE(button->press());
        frames(1);
    }
    /// A tap on the screen at the centre of the shown button at `path`, as a finger makes it: a frame with
    /// the press, a frame with the release. The button must be there to take it.
    void tapOn(const std::string& path) {
        const ShownButton* target = nullptr;
        const std::vector<ShownButton> shown = shownButtons(*game);
        for (const ShownButton& b : shown)
            if (b.button->object().path() == path) target = &b;
        ASSERT_NE(target, nullptr) << "no shown button at " << path;
        ASSERT_EQ(target->blocker, nullptr) << path << " is covered by " << target->blocker->path();
        const Vec2 at = target->centre;
        game->input().pressPointer(at);
        frames(1);
        game->input().releasePointer(at);
        frames(1);
    }
    void key(const char* name) {
        game->input().pressKey(name);
        frames(1);
    }
    /// The autoplay player steers; it misses the `miss`-th tile from now that needs a tap (-1: none).
    void steer(bool on, int miss = -1) {
        Autoplay& player = autoplay(*game);
        player.setLeaveOut(miss < 0 ? -1 : player.tilesMet() + miss);
        player.setEnabled(on);
    }
    bool cardUp() {
        const UIManager* screens = UIManager::_instance.get();
        return screens && screens->GameOverShownPanel && screens->GameOverShownPanel->activeInHierarchy();
    }
    bool buttonPressable(const std::string& path) {
        const SceneObject* o = game->scene().findPath(path);
        const Button* b = o ? o->getComponent<Button>() : nullptr;
        return b && b->interactable && o->activeInHierarchy();
    }
    /// Misses a tile, falls and waits until the card's Play again can be pressed.
    void fallAndWaitForTheCard(int miss) {
        steer(true, miss);
        ASSERT_TRUE(until([&] { return cardUp(); })) << "no fall";
        steer(false);
        ASSERT_TRUE(until([&] { return buttonPressable(std::string(kCard) + "PlayAgain"); }, 200));
    }
    bool runnerOut() { return PlayerController::_instance.get() != nullptr; }

    std::unique_ptr<Engine> game;
    std::vector<Replay> kept;
};

bool anyPress(const std::vector<Replay>& kept, const std::string& part) {
    for (const Replay& r : kept)
        for (const RunPress& p : r.presses)
            if (p.path.find(part) != std::string::npos) return true;
    return false;
}

bool anyPressOn(const std::vector<Replay>& kept, const std::string& path) {
    for (const Replay& r : kept)
        for (const RunPress& p : r.presses)
            if (p.path == path) return true;
    return false;
}

TEST_P(RecordedRunTest, EveryKeptRunPlaysAgainToItsOutcome) {
    GetParam().play(*this);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(kept.empty()) << "no run was kept";
    GetParam().expect(kept);
    game.reset();  // one game at a time: the managers are one of a kind
    for (size_t i = 0; i < kept.size(); ++i) {
        // Through the file's text, as the shelf keeps it.
        const ReplayVerdict verdict = verifyReplay(writeReplay(kept[i]), freshGame);
        EXPECT_EQ(verdict.status, ReplayVerdict::Status::Match)
            << "run " << i + 1 << " of " << kept.size() << " (" << kept[i].outcome.end << " at step "
            << kept[i].outcome.endStep << "): " << verdict.difference;
    }
}

const RunCase kCases[] = {
    {"erase_question_answered_keep_mid_run",
     {},
     [](RecordedRunTest& t) {
         t.enter(1);
         t.steer(true, 5);
         t.seconds(3);
         t.key("a");
         // Keys a player presses while reading the question reach nothing of the run.
         t.key("space");
         t.frames(20);
         t.key("space");
         t.tapOn("EraseCanvas/ErasePanel/Card/Keep");
         ASSERT_TRUE(t.until([&] { return t.cardUp(); })) << "no fall";
     },
     [](const std::vector<Replay>& kept) {
         EXPECT_EQ(kept.back().outcome.end, "fall");
         EXPECT_FALSE(anyPress(kept, "Erase"));
     }},
    {"banner_closed_mid_run",
     {},
     [](RecordedRunTest& t) {
         t.enter(1);
         t.steer(true, 4);
         t.seconds(2);
         t.tapOn(std::string(HouseAds::kBannerName) + "/Strip/Close");
         ASSERT_TRUE(t.until([&] { return t.cardUp(); })) << "no fall";
     },
     [](const std::vector<Replay>& kept) {
         EXPECT_EQ(kept.back().outcome.end, "fall");
         EXPECT_FALSE(anyPress(kept, "HouseAd"));
     }},
    {"map_page_arrow_pressed_during_the_entry",
     {},
     [](RecordedRunTest& t) {
         t.enter(2);
         // The map is still up for a moment after the entry.
         t.tapOn("MapCanvas/MenuLevel/NextPage");
         t.steer(true, 3);
         ASSERT_TRUE(t.until([&] { return t.cardUp(); })) << "no fall";
     },
     [](const std::vector<Replay>& kept) { EXPECT_FALSE(anyPress(kept, "MapCanvas")); }},
    {"paused_then_the_pause_cards_map",
     {},
     [](RecordedRunTest& t) {
         t.enter(1);
         t.steer(true);
         t.seconds(4);
         t.key("p");
         t.frames(30);
         t.tapOn("LevelCanvas/PausePanel/Card/Map");
     },
     [](const std::vector<Replay>& kept) {
         ASSERT_EQ(kept.size(), 1u);
         EXPECT_EQ(kept[0].outcome.end, "left");
         EXPECT_GT(kept[0].outcome.score, 0);
     }},
    {"paused_and_resumed_mid_run",
     {},
     [](RecordedRunTest& t) {
         t.enter(1);
         t.steer(true, 6);
         t.seconds(3);
         t.key("p");
         t.frames(45);
         t.tapOn("LevelCanvas/PausePanel/Card/Resume");
         ASSERT_TRUE(t.until([&] { return t.cardUp(); })) << "no fall";
     },
     [](const std::vector<Replay>& kept) { EXPECT_FALSE(anyPress(kept, "PausePanel")); }},
    {"back_answers_the_game_over_card_then_a_retry",
     {},
     [](RecordedRunTest& t) {
         t.enter(1);
         t.fallAndWaitForTheCard(2);
         // The map view, closed by Back; the character panel, closed by Back; then Play again.
         t.tapOn(std::string(kCard) + "ZoomMap");
         t.seconds(1);
         t.key("escape");
         t.seconds(1);
         t.tapOn(std::string(kCard) + "Characters");
         t.seconds(1);
         t.key("escape");
         t.seconds(1);
         t.tapOn(std::string(kCard) + "PlayAgain");
         ASSERT_TRUE(t.until([&] { return !t.cardUp(); }, 120));
         t.fallAndWaitForTheCard(4);
         // Back on the bare card goes to the map.
         t.key("escape");
     },
     [](const std::vector<Replay>& kept) {
         EXPECT_EQ(kept.size(), 2u);
         EXPECT_TRUE(anyPressOn(kept, "LevelCanvas/GameOverPanel")) << "Back is an input of the card";
     }},
    {"rewarded_video_mid_run_then_a_snail",
     {.snails = 0},
     [](RecordedRunTest& t) {
         t.enter(1);
         t.fallAndWaitForTheCard(2);
         t.tapOn(std::string(kCard) + "Snail");  // none left: the shop
         t.seconds(0.5f);
         t.tapOn("LevelCanvas/GameOverPanel/NoSnailPanel/Video");
         HouseAds& house = static_cast<HouseAds&>(ads(*t.game));
         ASSERT_TRUE(house.videoPlaying());
         ASSERT_TRUE(t.until([&] { return t.game->settings().getInt(progress::kSnail) == 2; }, 60 * 10));
         t.seconds(2.5f);  // the snail-earned panel goes
         t.tapOn(std::string(kCard) + "Snail");
         ASSERT_EQ(t.game->settings().getInt(progress::kSnail), 1);
         // The snail plays the level to its finish and hands the run back.
         auto runnerIs = [&](bool character) {
             const PlayerController* runner = PlayerController::_instance.get();
             return runner && (runner->object().name() == "0") == character;
         };
         ASSERT_TRUE(t.until([&] { return runnerIs(false); }, 120)) << "no snail";
         t.steer(true);
         ASSERT_TRUE(t.until([&] { return runnerIs(true); })) << "the snail never handed the run back";
         t.steer(true, 3);
         ASSERT_TRUE(t.until([&] { return t.cardUp(); })) << "no fall after the snail";
     },
     [](const std::vector<Replay>& kept) {
         const Replay& last = kept.back();
         EXPECT_EQ(last.rewards.size(), 1u);
         EXPECT_EQ(last.outcome.end, "fall");
         ASSERT_FALSE(last.outcome.levels.empty());
         EXPECT_EQ(last.outcome.levels[0].level, 1) << "the snail finished the level";
     }},
    {"a_snail_run_left_part_way_then_a_new_run",
     {.snails = 1},
     [](RecordedRunTest& t) {
         t.enter(1);
         t.fallAndWaitForTheCard(2);
         t.tapOn(std::string(kCard) + "Snail");
         t.seconds(3);
         t.tapOn("LevelCanvas/Back");
         t.frames(5);
         // Level 5's first colour tile sets its speed, unless a snail colouring left behind stops it.
         t.enter(5);
         t.steer(true, 5);
         ASSERT_TRUE(t.until([&] { return t.cardUp(); })) << "no fall";
     },
     [](const std::vector<Replay>& kept) {
         ASSERT_EQ(kept.size(), 3u);
         EXPECT_EQ(kept[1].outcome.end, "left");
     }},
    {"play_again_pressed_too_soon_after_a_run_left_from_its_card",
     {},
     [](RecordedRunTest& t) {
         t.enter(1);
         t.fallAndWaitForTheCard(2);
         t.tapOn(std::string(kCard) + "Home");
         t.frames(5);
         t.enter(1);
         t.steer(true, 2);
         ASSERT_TRUE(t.until([&] { return t.cardUp(); })) << "no fall";
         t.steer(false);
         t.seconds(0.1f);
         EXPECT_FALSE(t.buttonPressable(std::string(kCard) + "PlayAgain")) << "Play again waits its second";
         ASSERT_TRUE(t.until([&] { return t.buttonPressable(std::string(kCard) + "PlayAgain"); }, 120));
         t.tapOn(std::string(kCard) + "PlayAgain");
         t.steer(true, 3);
         ASSERT_TRUE(t.until([&] { return !t.cardUp(); }, 120));
         ASSERT_TRUE(t.until([&] { return t.cardUp(); })) << "no second fall";
     },
     [](const std::vector<Replay>& kept) { EXPECT_EQ(kept.size(), 3u); }},
    {"share_pressed_on_the_card_then_a_retry",
     {},
     [](RecordedRunTest& t) {
         t.enter(1);
         t.fallAndWaitForTheCard(2);
         t.tapOn(std::string(kCard) + "Share");
         t.seconds(1);
         t.tapOn(std::string(kCard) + "PlayAgain");
         ASSERT_TRUE(t.until([&] { return !t.cardUp(); }, 120));
         t.fallAndWaitForTheCard(4);
     },
     [](const std::vector<Replay>& kept) {
         ASSERT_EQ(kept.size(), 2u);
         EXPECT_TRUE(anyPress(kept, "PlayAgain"));
         EXPECT_FALSE(anyPress(kept, "Share")) << "a picture of the screen is no part of the run";
     }},
    {"help_panel_held_over_a_minute",
     {.maxLevel = 1, .helpSeen = false},
     [](RecordedRunTest& t) {
         t.enter(1);
         t.seconds(40);
         t.key("space");
         t.seconds(30);
         t.tapOn("LevelCanvas/HelpPanel/Card/Close");
         t.steer(true, 3);
         ASSERT_TRUE(t.until([&] { return t.cardUp(); })) << "no fall";
     },
     [](const std::vector<Replay>& kept) {
         ASSERT_FALSE(kept[0].presses.empty());
         EXPECT_GT(kept[0].presses[0].at.frame, 60u * 60u) << "the panel held the run over a minute";
     }},
};

INSTANTIATE_TEST_SUITE_P(Runs, RecordedRunTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

// A watch whose run stops moving (the game held still) has no end its replay explains: skipping to the end
// ends the watch with its difference instead of fast-forwarding forever.
TEST(ReplayWatchBounds, AWatchThatStandsStillEndsWhenSkipped) {
    auto engine = freshGame();
    engine->settings().setInt(progress::kHelpPanel, 1);
    engine->loadSceneNow("LevelGame");
    engine->frame(kFrame);
    Replay replay;
    replay.level = 1;
    replay.character = -1;
    replay.seed = 7;
    replay.start.maxLevel = 1;
    replay.start.helpSeen = true;
    replay.outcome.end = "end";
    replay.outcome.endLevel = 1;
    replay.outcome.endStep = 100;
    ReplayWatch& watch = replayWatch(*engine);
    ASSERT_TRUE(watch.watch(replay));
    for (int i = 0; i < 600 && watch.state() != ReplayWatch::State::Playing; ++i) engine->frame(kFrame);
    ASSERT_EQ(watch.state(), ReplayWatch::State::Playing);
    engine->time().setPaused(true);
    watch.skipToEnd();
    for (int i = 0; i < 400 && watch.state() == ReplayWatch::State::Playing; ++i) engine->frame(kFrame);
    EXPECT_EQ(watch.state(), ReplayWatch::State::Over);
    EXPECT_TRUE(watch.difference().has_value());
}

// The campaign check hashes the content only for the runs handed on: a fall still goes out with the content's
// hash, the one a game that hashes as each run begins puts there, and plays again on that content.
TEST(RecordedContent, ARunHandedOnCarriesTheContentHashWhenItIsWorkedOutAtTheEnd) {
    log().setEcho(false);
    std::string contents[2];
    for (const bool deferred : {false, true}) {
        auto game = freshGame();
        std::vector<Replay> kept;
        RunRecorder& recorder = runRecorder(*game);
        recorder.deferContent(deferred);
        recorder.setSink([&](const Replay& replay) { kept.push_back(replay); });
        game->settings().setInt(progress::kHelpPanel, 1);
        ASSERT_TRUE(game->loadSceneNow("LevelGame"));
        game->frame(kFrame);
        Button* button = levelButtonOnMap(*game, 1);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->press());
        Autoplay& player = autoplay(*game);
        player.setLeaveOut(2);
        player.setEnabled(true);
        for (int i = 0; i < 60 * 60 && kept.empty(); ++i) game->frame(kFrame);
        ASSERT_EQ(kept.size(), 1u) << "deferred " << deferred;
        EXPECT_EQ(kept[0].outcome.end, "fall");
        EXPECT_EQ(kept[0].content, contentHash(game->resources())) << "deferred " << deferred;
        contents[deferred ? 1 : 0] = kept[0].content;
        game.reset();
        EXPECT_EQ(verifyReplay(writeReplay(kept[0]), freshGame).status, ReplayVerdict::Status::Match)
            << "deferred " << deferred;
    }
    EXPECT_EQ(contents[0], contents[1]);
    EXPECT_FALSE(contents[0].empty());
    log().setEcho(true);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

/// A fresh game whose screen captures are counted.
std::unique_ptr<Engine> countingCaptures(int& captures) {
    auto engine = freshGame();
    screenCapture(*engine).setCapturer([&captures] {
        ++captures;
        return std::vector<uint8_t>{0x89, 'P', 'N', 'G'};
    });
    return engine;
}

// A replay kept before presses of the share button were left out of runs may hold one. Played again (to
// check it, or watched) it takes no picture and the run comes out as recorded: a share is no part of it.
TEST(ReplayShare, AShareInAnOlderReplayIsNotMadeAgain) {
    log().setEcho(false);
    std::vector<Replay> kept;
    {
        auto game = freshGame();
        runRecorder(*game).setSink([&](const Replay& replay) { kept.push_back(replay); });
        game->settings().setInt(progress::kHelpPanel, 1);
        ASSERT_TRUE(game->loadSceneNow("LevelGame"));
        game->frame(kFrame);
        auto frameUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 60 * 60 && !done(); ++i) game->frame(kFrame);
            return done();
        };
        auto pressable = [&](const std::string& path) {
            const SceneObject* o = game->scene().findPath(path);
            const Button* b = o ? o->getComponent<Button>() : nullptr;
            return b && b->interactable && o->activeInHierarchy();
        };
        ASSERT_TRUE(levelButtonOnMap(*game, 1)->press());
        game->frame(kFrame);
        const std::string retry = std::string(kCard) + "PlayAgain";
        for (int fall = 1; fall <= 2; ++fall) {
            autoplay(*game).setLeaveOut(autoplay(*game).tilesMet() + 2);
            autoplay(*game).setEnabled(true);
            ASSERT_TRUE(frameUntil([&] { return pressable(retry); })) << "no card after fall " << fall;
            autoplay(*game).setEnabled(false);
            if (fall == 2) break;
            ASSERT_TRUE(game->scene().findPath(retry)->getComponent<Button>()->press());
            ASSERT_TRUE(frameUntil([&] { return !pressable(retry); }));
        }
    }
    ASSERT_EQ(kept.size(), 2u);
    // The share as an older recorder kept it: pressed on the card just before Play again.
    Replay older = kept.back();
    const auto again = std::find_if(older.presses.begin(), older.presses.end(),
                                    [](const RunPress& p) { return p.path.ends_with("PlayAgain"); });
    ASSERT_NE(again, older.presses.end());
    older.presses.insert(again, RunPress{again->at, std::string(kCard) + "Share", again->betweenFrames});
    const std::string text = writeReplay(older);
    ASSERT_TRUE(readReplay(text).replay) << "still a valid replay";

    int captures = 0;
    const ReplayVerdict verdict = verifyReplay(text, [&] { return countingCaptures(captures); });
    EXPECT_EQ(verdict.status, ReplayVerdict::Status::Match) << verdict.difference;
    EXPECT_EQ(captures, 0) << "checking the replay took a picture";

    // Watched in the game: no picture either, and the same end.
    auto game = countingCaptures(captures);
    game->settings().setInt(progress::kHelpPanel, 1);
    ASSERT_TRUE(game->loadSceneNow("LevelGame"));
    game->frame(kFrame);
    ReplayWatch& watch = replayWatch(*game);
    ASSERT_TRUE(watch.watch(older));
    for (int i = 0; i < 60 * 120 && watch.state() != ReplayWatch::State::Over; ++i) game->frame(kFrame);
    ASSERT_EQ(watch.state(), ReplayWatch::State::Over);
    EXPECT_EQ(watch.difference(), std::nullopt);
    EXPECT_EQ(captures, 0) << "the watch took a picture";
    log().setEcho(true);
}

}  // namespace
}  // namespace engine::test
