// The green cue in the real scene, for a few shipped levels: the tile that needs a tap turns green on the
// very frame the look-ahead line first meets it, a tap on that frame and on the last frame the line is on
// it turns the character safely (the level is finished), and a tap one frame before or after does nothing
// (the run is lost). Each play is replayed from the map in a fresh engine, frame for frame.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "autoplay/autoplay.hpp"
#include "backends/desktop/desktop_services.hpp"
#include "engine/engine.hpp"
#include "engine/layers.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/rules/progress.hpp"
#include "scenes/scenes.hpp"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kMostFrames = 120 * 60;

/// What one play saw of the watched tile; frames are counted from the press of the level's button.
struct WatchedPlay {
    int firstGreen = -1;
    int firstOnLine = -1;
    int lastOnLine = -1;
    bool finished = false;
};

bool onTileLayer(const SceneObject& object) {
    return object.layer() == Layers::id("Number") || object.layer() == Layers::id("Jump");
}

bool showsGreen(const SceneObject& tile) {
    const auto* renderer = tile.getComponent<SpriteRenderer>();
    return renderer && renderer->sprite() && renderer->sprite()->name == "GreenArrow";
}

/// Opens the game on the map with `level` open and the help card seen, and presses the level's button.
void enterLevel(Engine& engine, int level) {
    installDesktopServices(engine);
    registerGame(engine);
    engine.settings().setInt(progress::kHelpPanel, 1);
    engine.settings().setInt(progress::kValueMaxLevel, level);
    engine.loadSceneNow("LevelGame");
    engine.frame(kFrame);
    SceneObject* button =
        LevelManager::_instance->Level.at(static_cast<size_t>(level - 1))->child("ButtonLevel");
    EXPECT_TRUE(button && button->getComponent<Button>()->press());
}

/// Enters `level` from the map and plays it: the autoplay player taps the `before` tiles that come first,
/// the next one (the watched tile) gets only the tap of frame `tapAt`, and once that tap has acted (the tile
/// is gone) the autoplay player plays on to the finish.
WatchedPlay play(int level, size_t before, std::optional<int> tapAt) {
    Engine engine(Engine::Options{});
    enterLevel(engine, level);

    Autoplay& player = autoplay(engine);
    WatchedPlay seen;
    Ref<SceneObject> tile;
    bool handedBack = false;
    for (int frame = 0; frame < kMostFrames; ++frame) {
        const bool watching = !handedBack && player.tapped().size() >= before;
        player.setEnabled(!watching);
        if (watching && tapAt == frame) engine.input().pressTap();
        engine.frame(kFrame);
        const PlayerController* runner = PlayerController::_instance.get();
        if (watching && runner && runner->MoveMent) {
            SceneObject& met = runner->MoveMent.collider->object();
            const bool tappedBefore =
                before > 0 && player.tapped()[before - 1].position == met.transform().position();
            if (!tile && onTileLayer(met) && !tappedBefore) tile = &met;
            if (tile == &met) {
                if (seen.firstOnLine < 0) seen.firstOnLine = frame;
                seen.lastOnLine = frame;
            }
        }
        if (tile && seen.firstGreen < 0 && showsGreen(*tile)) seen.firstGreen = frame;
        if (watching && tapAt == frame && tile && !tile->activeSelf()) handedBack = true;
        if (engine.settings().getInt(progress::kValuePlayLevel) == level) {
            seen.finished = true;
            break;
        }
        const UIManager* screens = UIManager::_instance.get();
        if (screens && screens->GameOverShownPanel && screens->GameOverShownPanel->activeInHierarchy()) break;
    }
    return seen;
}

/// How many tiles come before the first jump tile of `level`, as the autoplay player meets them.
size_t tilesBeforeFirstJump(int level) {
    Engine engine(Engine::Options{});
    enterLevel(engine, level);
    Autoplay& player = autoplay(engine);
    player.setEnabled(true);
    for (int frame = 0; frame < kMostFrames && engine.settings().getInt(progress::kValuePlayLevel) < level;
         ++frame) {
        engine.frame(kFrame);
        const auto& tapped = player.tapped();
        for (size_t i = 0; i < tapped.size(); ++i)
            if (tapped[i].jump) return i;
    }
    ADD_FAILURE() << "level " << level << " has no jump";
    return 0;
}

struct Watched {
    int level;
    bool jump;  // the level's first jump tile, else its first arrow
};

void PrintTo(const Watched& watched, std::ostream* out) {
    *out << "level " << watched.level << (watched.jump ? ", its first jump" : ", its first arrow");
}

class GreenArrow : public ::testing::TestWithParam<Watched> {
  protected:
    GreenArrow() { log().setEcho(false); }
    ~GreenArrow() override { log().setEcho(true); }
};

TEST_P(GreenArrow, TurnsGreenWhenATapIsSafeAndStaysSafeWhileTheLineIsOnIt) {
    const auto [level, jump] = GetParam();
    const size_t before = jump ? tilesBeforeFirstJump(level) : 0;
    const WatchedPlay untouched = play(level, before, std::nullopt);
    ASSERT_GE(untouched.firstGreen, 0) << "the tile never turned green";
    EXPECT_EQ(untouched.firstGreen, untouched.firstOnLine) << "green on the frame the line first met it";
    EXPECT_FALSE(untouched.finished) << "without its tap the run is lost";
    const int first = untouched.firstGreen;
    const int last = untouched.lastOnLine;
    EXPECT_GE(last - first + 1, 8) << "green for a fair while";

    EXPECT_TRUE(play(level, before, first).finished) << "a tap on the first green frame, " << first;
    EXPECT_TRUE(play(level, before, last).finished) << "a tap on the last green frame, " << last;
    EXPECT_FALSE(play(level, before, first - 1).finished) << "a tap the frame before it turns green";
    EXPECT_FALSE(play(level, before, last + 1).finished) << "a tap the frame after the line left it";
}

INSTANTIATE_TEST_SUITE_P(Levels, GreenArrow,
                         ::testing::Values(Watched{1, false}, Watched{3, true}, Watched{60, false},
                                           Watched{144, false}, Watched{144, true}));

TEST(GreenArrowLevelOne, EveryGreenFrameOfTheFirstArrowIsSafe) {
    log().setEcho(false);
    const WatchedPlay untouched = play(1, 0, std::nullopt);
    ASSERT_GE(untouched.firstGreen, 0);
    EXPECT_GE(untouched.lastOnLine - untouched.firstGreen + 1, 18) << "the fair window of the first levels";
    for (int frame = untouched.firstGreen; frame <= untouched.lastOnLine; ++frame)
        EXPECT_TRUE(play(1, 0, frame).finished) << "a tap on frame " << frame;
    log().setEcho(true);
}

}  // namespace
}  // namespace engine
