#include "autoplay/green_truth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/rules/progress.hpp"

namespace engine {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// The first wall comes within seconds of the start; a level is over within two minutes; the game-over card
// is gone a second after the snail is bought.
constexpr int kWallFrames = 10 * 60;
constexpr int kLevelFrames = 120 * 60;
constexpr int kCardFrames = 60;

/// One play of a level with every tap at one edge of the green spans.
struct EdgeRun {
    bool finished = false;
    uint64_t entered = 0;  // the frame before the level's entry
    uint64_t ended = 0;
    std::vector<TappedTile> tiles;
};

EdgeRun playWithTaps(Engine& engine, int level, TapTiming timing) {
    Autoplay& player = autoplay(engine);
    player.setTiming(timing);
    EdgeRun run;
    run.entered = engine.time().frameCount();
    std::ostringstream ignored;
    run.finished = checkCampaign(engine, level, level, ignored);
    run.ended = engine.time().frameCount();
    run.tiles = player.tapped();
    return run;
}

bool gameOverShown() {
    const UIManager* screens = UIManager::_instance.get();
    return screens && screens->GameOverShownPanel && screens->GameOverShownPanel->activeInHierarchy();
}

/// Enters `level` from the map, lets the character run into the first wall untapped, and spends a snail on
/// the game-over card: the snail runs the level from its start, steered by the autoplay player's taps.
EdgeRun playSnailWithTaps(Engine& engine, int level, TapTiming timing) {
    EdgeRun run;
    SettingsStore& store = engine.settings();
    store.setInt(progress::kHelpPanel, 1);
    store.setInt(progress::kValueMaxLevel, level);
    store.setInt(progress::kSnail, 1);
    engine.loadSceneNow("LevelGame");
    engine.frame(kFrame);
    run.entered = engine.time().frameCount();
    LevelManager* levels = LevelManager::_instance.get();
    SceneObject* holder = levels && level >= 1 && level <= static_cast<int>(levels->Level.size())
                              ? levels->Level[static_cast<size_t>(level - 1)].get()
                              : nullptr;
    SceneObject* button = holder ? holder->child("ButtonLevel") : nullptr;
    Button* press = button ? button->getComponent<Button>() : nullptr;
    if (!press || !press->press()) return run;
    for (int frame = 0; frame < kWallFrames && !gameOverShown(); ++frame) engine.frame(kFrame);
    UIManager* screens = UIManager::_instance.get();
    if (!screens || !gameOverShown()) return run;
    screens->GetSnail();

    Autoplay& player = autoplay(engine);
    player.setTiming(timing);
    player.setEnabled(true);
    for (int frame = 0; frame < kLevelFrames; ++frame) {
        engine.frame(kFrame);
        if (store.getInt(progress::kValuePlayLevel) == level) {
            run.finished = true;
            break;
        }
        // The card goes as the snail comes on; once it is back, the snail is lost too.
        if (frame > kCardFrames && gameOverShown()) break;
    }
    player.setEnabled(false);
    run.ended = engine.time().frameCount();
    run.tiles = player.tapped();
    return run;
}

std::string tileName(const TappedTile& tile) {
    char name[64];
    std::snprintf(name, sizeof name, "%s at (%g, %g)", tile.jump ? "jump" : "arrow",
                  static_cast<double>(tile.position.x), static_cast<double>(tile.position.y));
    return name;
}

long frameOf(uint64_t frame, const EdgeRun& run) {
    return static_cast<long>(frame) - static_cast<long>(run.entered);
}

/// Each tile must have turned green on the frame the line first met it.
void judgeCue(const EdgeRun& run, GreenTruth& truth) {
    for (const TappedTile& tile : run.tiles) {
        if (tile.green == tile.firstSight) continue;
        truth.faults.push_back(
            tileName(tile) + ": the line met it at frame " + std::to_string(frameOf(tile.firstSight, run)) +
            (tile.green == 0 ? ", it never turned green"
                             : ", it turned green at frame " + std::to_string(frameOf(tile.green, run))));
    }
}

void judgeFinish(const EdgeRun& run, const char* edge, GreenTruth& truth) {
    if (run.finished) return;
    std::string where = "before the first tile";
    if (!run.tiles.empty()) {
        const TappedTile& last = run.tiles.back();
        where = "after the tap on the " + tileName(last) + " (frame " +
                std::to_string(frameOf(last.tap, run)) + ")";
    }
    truth.faults.push_back(std::string("tapping every tile on its ") + edge + ", the run was lost " + where +
                           " by frame " + std::to_string(frameOf(run.ended, run)));
}

}  // namespace

std::string GreenTruth::summary() const {
    if (!faults.empty()) return "green cue lies: " + faults.front();
    return "green truth: " + std::to_string(tiles) + " tiles, windows " + std::to_string(shortestWindow) +
           "-" + std::to_string(longestWindow) + " frames";
}

GreenTruth checkGreenTruth(const EngineMaker& makeEngine, int level, float minWindowFrames) {
    GreenTruth truth;
    const EdgeRun first = playWithTaps(*makeEngine(), level, TapTiming::FirstSight);
    const EdgeRun last = playWithTaps(*makeEngine(), level, TapTiming::LastSight);
    const EdgeRun snailFirst = playSnailWithTaps(*makeEngine(), level, TapTiming::FirstSight);
    const EdgeRun snailLast = playSnailWithTaps(*makeEngine(), level, TapTiming::LastSight);
    for (const EdgeRun* run : {&first, &last, &snailFirst, &snailLast}) judgeCue(*run, truth);
    judgeFinish(first, "first green frame", truth);
    judgeFinish(last, "last green frame", truth);
    judgeFinish(snailFirst, "first green frame in a snail run", truth);
    judgeFinish(snailLast, "last green frame in a snail run", truth);
    truth.tiles = static_cast<int>(last.tiles.size());
    for (const TappedTile& tile : last.tiles) {
        const int window = static_cast<int>(tile.tap - tile.firstSight) + 1;
        truth.shortestWindow = truth.shortestWindow == 0 ? window : std::min(truth.shortestWindow, window);
        truth.longestWindow = std::max(truth.longestWindow, window);
        if (static_cast<float>(window) < minWindowFrames) {
            truth.faults.push_back(tileName(tile) + ": green for " + std::to_string(window) +
                                   " frames, fewer than the fair " +
                                   std::to_string(static_cast<int>(std::ceil(minWindowFrames))));
        }
    }
    if (first.tiles.size() != last.tiles.size() && first.finished && last.finished) {
        truth.faults.push_back("the runs tapped " + std::to_string(first.tiles.size()) + " and " +
                               std::to_string(last.tiles.size()) + " tiles");
    }
    truth.truthful = truth.faults.empty();
    return truth;
}

}  // namespace engine
