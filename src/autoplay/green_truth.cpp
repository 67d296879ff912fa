/*
 * Tests whether a level's green cue can be believed by playing the level many times with the taps
 * at its limits. playEdges plays it in each physics phase with the taps on the first or last green
 * frame; the judging functions turn those runs into faults, and windowsOf turns them into span
 * lengths. Then the level is played once per tile with that tap left out, the number of tiles
 * coming from the edge runs. Runs may happen in other processes, so results travel as text through
 * encode and its decoders.
 */
#include "autoplay/green_truth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "autoplay/worker_pool.hpp"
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

enum class Runner { Character, Snail };

/// One play of a level with every tap at one edge of the green spans.
struct EdgeRun {
    bool finished = false;
    uint64_t entered = 0;  // the frame before the level's entry
    uint64_t ended = 0;
    std::vector<TappedTile> tiles;
};

bool gameOverShown() {
    const UIManager* screens = UIManager::_instance.get();
    return screens && screens->GameOverShownPanel && screens->GameOverShownPanel->activeInHierarchy();
}

bool levelFinished(Engine& engine, int level) {
    return engine.settings().getInt(progress::kValuePlayLevel) == level;
}

EdgeRun playWithTaps(Engine& engine, int level, TapTiming timing, int phase) {
    EdgeRun run;
    run.entered = engine.time().frameCount();
    Autoplay& player = autoplay(engine);
    // The timing is set before entry, but the player is switched on only once the level is
    // entered, so it takes no part in paging the map.
    player.setTiming(timing);
    if (!enterLevelFromMap(engine, level, phase)) return run;
    player.setEnabled(true);
    // The card is looked for before each frame and the finish after it, so a finish wins when one
    // frame brings both.
    for (int frame = 0; frame < kLevelFrames && !gameOverShown(); ++frame) {
        engine.frame(kFrame);
        if (levelFinished(engine, level)) {
            run.finished = true;
            break;
        }
    }
    player.setEnabled(false);
    run.ended = engine.time().frameCount();
    run.tiles = player.tapped();
    return run;
}

/// Enters `level` from the map, lets the character run into the first wall untapped, and spends a snail on
/// the game-over card: the snail runs the level from its start, steered by the autoplay player's taps.
EdgeRun playSnailWithTaps(Engine& engine, int level, TapTiming timing, int phase) {
    EdgeRun run;
    SettingsStore& store = engine.settings();
    store.setInt(progress::kSnail, 1);
    run.entered = engine.time().frameCount();
    if (!enterLevelFromMap(engine, level, phase)) return run;
    // The autoplay player is not switched on here yet, so the character runs on untapped; 600
    // frames bound the wait for the card.
    for (int frame = 0; frame < kWallFrames && !gameOverShown(); ++frame) engine.frame(kFrame);
    UIManager* screens = UIManager::_instance.get();
    if (!screens || !gameOverShown()) return run;
    screens->GetSnail();

    Autoplay& player = autoplay(engine);
    player.setTiming(timing);
    player.setEnabled(true);
    // Up to frame 60 a card on screen is taken for the old one on its way out and ignored; from
    // frame 61 on it ends the run as lost.
    for (int frame = 0; frame < kLevelFrames; ++frame) {
        engine.frame(kFrame);
        if (levelFinished(engine, level)) {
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

// ----- runs as text, so that worker processes can hand them back -----

std::string encode(const EdgeRun& run) {
    std::ostringstream out;
    // Nine significant digits bring a float back exactly. windowsOf tells tiles apart by their
    // exact position, so rounding must not make two of them equal.
    out.precision(9);
    out << run.finished << ' ' << run.entered << ' ' << run.ended << ' ' << run.tiles.size() << '\n';
    for (const TappedTile& t : run.tiles) {
        out << t.position.x << ' ' << t.position.y << ' ' << t.jump << ' ' << t.firstSight << ' ' << t.green
            << ' ' << t.tap << ' ' << t.speed << '\n';
    }
    return out.str();
}

EdgeRun decodeRun(const std::string& text) {
    std::istringstream in(text);
    EdgeRun run;
    size_t count = 0;
    in >> run.finished >> run.entered >> run.ended >> count;
    for (size_t i = 0; i < count && in; ++i) {
        TappedTile t;
        in >> t.position.x >> t.position.y >> t.jump >> t.firstSight >> t.green >> t.tap >> t.speed;
        run.tiles.push_back(t);
    }
    return run;
}

/// One play with the tap of one tile left out and every other tap at its tile's middle.
struct MissRun {
    // WentOn is the default, so a run that could not be entered, reached the frame limit or lost
    // its worker counts against the level like one that outlived the time allowed. Fatal is the
    // one good outcome.
    enum Outcome { Fatal, Finished, WentOn } outcome = WentOn;
    TappedTile missed;
    float seconds = 0;  // from the line meeting the missed tile to the end of the run
};

MissRun playWithTapLeftOut(Engine& engine, int level, int tile) {
    MissRun run;
    Autoplay& player = autoplay(engine);
    player.setTiming(TapTiming::Points);
    player.setLeaveOut(tile);
    if (!enterLevelFromMap(engine, level, 0)) return run;
    player.setEnabled(true);
    for (int frame = 0; frame < kLevelFrames; ++frame) {
        engine.frame(kFrame);
        run.missed = player.leftOut();
        // firstSight stays 0 until the line meets the tile. Met at frame 600 with the count now at
        // 690, the run has gone on for 90 frames, 1.5 s.
        if (run.missed.firstSight != 0)
            run.seconds = static_cast<float>(engine.time().frameCount() - run.missed.firstSight) * kFrame;
        if (levelFinished(engine, level)) {
            run.outcome = MissRun::Finished;
            break;
        }
        if (gameOverShown()) {
            run.outcome = MissRun::Fatal;
            break;
        }
        // Tested after the death, so dying on the very frame that passes the limit is still Fatal.
        // Otherwise the run is cut short here and stays WentOn.
        if (run.missed.firstSight != 0 && run.seconds > kMissSeconds) break;
    }
    player.setEnabled(false);
    return run;
}

std::string encode(const MissRun& run) {
    std::ostringstream out;
    out.precision(9);
    out << static_cast<int>(run.outcome) << ' ' << run.seconds << ' ' << run.missed.position.x << ' '
        << run.missed.position.y << ' ' << run.missed.jump << ' ' << run.missed.firstSight;
    return out.str();
}

MissRun decodeMiss(const std::string& text) {
    std::istringstream in(text);
    MissRun run;
    int outcome = MissRun::WentOn;
    in >> outcome >> run.seconds >> run.missed.position.x >> run.missed.position.y >> run.missed.jump >>
        run.missed.firstSight;
    run.outcome = static_cast<MissRun::Outcome>(outcome);
    return run;
}

std::string tileName(const TappedTile& tile) {
    char name[64];
    std::snprintf(name, sizeof name, "%s at (%g, %g)", tile.jump ? "jump" : "arrow",
                  static_cast<double>(tile.position.x), static_cast<double>(tile.position.y));
    return name;
}

// Both counts are made signed before the subtraction, so a frame left at 0 gives a negative number
// instead of wrapping round. With entry at 2, frame 180 reads as 178.
long frameOf(uint64_t frame, const EdgeRun& run) {
    return static_cast<long>(frame) - static_cast<long>(run.entered);
}

/// Each tile must have turned green on the frame the line first met it.
void judgeCue(const EdgeRun& run, GreenTruth& truth) {
    for (const TappedTile& tile : run.tiles) {
        // Early is as wrong as late: for a tile met at 200, green at 198 or at 203 is a fault, and
        // a green of 0 stands for never.
        if (tile.green == tile.firstSight) continue;
        truth.faults.push_back(
            tileName(tile) + ": the line met it at frame " + std::to_string(frameOf(tile.firstSight, run)) +
            (tile.green == 0 ? ", it never turned green"
                             : ", it turned green at frame " + std::to_string(frameOf(tile.green, run))));
    }
}

void judgeFinish(const EdgeRun& run, const std::string& edge, GreenTruth& truth) {
    if (run.finished) return;
    std::string where = "before the first tile";
    if (!run.tiles.empty()) {
        const TappedTile& last = run.tiles.back();
        where = "after the tap on the " + tileName(last) + " (frame " +
                std::to_string(frameOf(last.tap, run)) + ")";
    }
    truth.faults.push_back("tapping every tile on its " + edge + ", the run was lost " + where +
                           " by frame " + std::to_string(frameOf(run.ended, run)));
}

/// The edge runs of every phase: for each phase the character's first-edge and last-edge runs, then (with
/// `snail`) the snail's, in that order.
std::vector<EdgeRun> playEdges(const EngineMaker& makeEngine, int level, bool snail, int jobs) {
    // With the snail there are 24 tasks, four to a phase: task 13 is phase 3, kind 1. Kinds 0 and
    // 1 are the character's first and last green frame, 2 and 3 the snail's. Without the snail
    // there are six tasks, one per phase, each of kind 1.
    const int perPhase = snail ? 4 : 1;
    std::vector<EdgeRun> runs(static_cast<size_t>(kPhysicsPhases * perPhase));
    runInWorkers(
        static_cast<int>(runs.size()), jobs,
        [&](int task) {
            const int phase = task / perPhase;
            const int kind = snail ? task % perPhase : 1;
            const TapTiming timing = kind % 2 == 0 ? TapTiming::FirstSight : TapTiming::LastSight;
            const auto engine = makeEngine();
            return encode(kind < 2 ? playWithTaps(*engine, level, timing, phase)
                                   : playSnailWithTaps(*engine, level, timing, phase));
        },
        [&](int task, const WorkerResult& result) {
            // A dead worker leaves its slot as a default run, unfinished and without tiles, which
            // judgeFinish reports as lost before the first tile. Slots follow the task number, so
            // the order of arrival does not matter.
            if (result.text) runs[static_cast<size_t>(task)] = decodeRun(*result.text);
        });
    return runs;
}

/// The character's green spans by tile, from its last-edge run of each phase.
std::vector<TileWindow> windowsOf(const std::vector<const EdgeRun*>& lastEdgeByPhase) {
    // The index in `lastEdgeByPhase` is taken as the phase, so the list must hold one run per
    // phase in order. Phase 0's tiles come first in the result, then those that only a later phase
    // reached.
    std::vector<TileWindow> windows;
    std::map<std::pair<float, float>, size_t> index;
    for (size_t phase = 0; phase < lastEdgeByPhase.size(); ++phase) {
        for (const TappedTile& tile : lastEdgeByPhase[phase]->tiles) {
            const auto key = std::make_pair(tile.position.x, tile.position.y);
            auto found = index.find(key);
            if (found == index.end()) {
                found = index.emplace(key, windows.size()).first;
                windows.push_back({tile.position, tile.jump, {}});
            }
            // Both ends count: met at 200 and tapped at 219 is 20 frames. A phase in which the
            // tile was not tapped keeps its 0.
            windows[found->second].frames[phase] = static_cast<int>(tile.tap - tile.firstSight) + 1;
        }
    }
    return windows;
}

}  // namespace

// A 0 means the phase did not reach the tile and is passed over, so 20, 0 and 19 give 19. The
// result is 0 only when no phase has a span.
int TileWindow::shortest() const {
    int least = 0;
    for (const int f : frames)
        if (f > 0) least = least == 0 ? f : std::min(least, f);
    return least;
}

int TileWindow::longest() const {
    return *std::max_element(frames.begin(), frames.end());
}

std::string GreenTruth::summary() const {
    if (!faults.empty()) return "green cue lies: " + faults.front();
    char line[200];
    std::snprintf(line, sizeof line,
                  "green truth: %d tiles, windows %d-%d frames (phases within %d), %d misses all fatal "
                  "(within %.2f s)",
                  tiles, shortestWindow, longestWindow, phaseSpread, leftOut,
                  static_cast<double>(longestMiss));
    return line;
}

std::vector<TileWindow> measureWindows(const EngineMaker& makeEngine, int level, int jobs) {
    const std::vector<EdgeRun> runs = playEdges(makeEngine, level, false, jobs);
    // Without the snail one run per phase comes back, so the index is the phase, as windowsOf
    // needs. The pointers lead into `runs`, which must outlive them.
    std::vector<const EdgeRun*> last;
    for (const EdgeRun& run : runs) last.push_back(&run);
    return windowsOf(last);
}

bool playPlanned(Engine& engine, int level, int phase, TapTiming timing, TapPlanner planner) {
    // playWithTaps sets the timing but not the planner, so the planner goes in first, before a
    // tile can come up.
    autoplay(engine).setPlanner(std::move(planner));
    return playWithTaps(engine, level, timing, phase).finished;
}

GreenTruth checkGreenTruth(const EngineMaker& makeEngine, int level, float minWindowFrames, int jobs) {
    GreenTruth truth;
    const std::vector<EdgeRun> runs = playEdges(makeEngine, level, true, jobs);
    // Listed in the order of the kinds in playEdges, so `i % 4` names the run: run 13 is the last
    // green frame in phase 3.
    static const char* const kEdges[] = {"first green frame", "last green frame",
                                         "first green frame in a snail run",
                                         "last green frame in a snail run"};
    std::vector<const EdgeRun*> lastEdges;
    for (size_t i = 0; i < runs.size(); ++i) {
        const EdgeRun& run = runs[i];
        const int phase = static_cast<int>(i / 4);
        judgeCue(run, truth);
        judgeFinish(run, std::string(kEdges[i % 4]) + " (phase " + std::to_string(phase) + ")", truth);
        if (i % 4 == 1) lastEdges.push_back(&run);
        // Tap counts are compared only when both of the character's runs in a phase finished, as a
        // lost run may have fewer for that reason alone.
        if (i % 4 == 1 && runs[i - 1].finished && run.finished &&
            runs[i - 1].tiles.size() != run.tiles.size()) {
            truth.faults.push_back("the runs tapped " + std::to_string(runs[i - 1].tiles.size()) + " and " +
                                   std::to_string(run.tiles.size()) + " tiles (phase " +
                                   std::to_string(phase) + ")");
        }
    }
    truth.windows = windowsOf(lastEdges);
    // Phase 0's last-edge run sets the tile count and with it the number of runs below, so those
    // can start only after the edge runs are in.
    truth.tiles = static_cast<int>(lastEdges.front()->tiles.size());
    for (const TileWindow& tile : truth.windows) {
        const TappedTile named{tile.position, tile.jump};
        const int shortest = tile.shortest();
        // 0 stands for nothing measured yet; without this case the minimum would stay at 0.
        truth.shortestWindow =
            truth.shortestWindow == 0 ? shortest : std::min(truth.shortestWindow, shortest);
        truth.longestWindow = std::max(truth.longestWindow, tile.longest());
        truth.phaseSpread = std::max(truth.phaseSpread, tile.longest() - shortest);
        // With a minimum of 12.5 a span of 12 fails and 13 passes, so the message rounds the
        // minimum up to 13.
        if (static_cast<float>(shortest) < minWindowFrames) {
            truth.faults.push_back(tileName(named) + ": green for " + std::to_string(shortest) +
                                   " frames, fewer than the fair " +
                                   std::to_string(static_cast<int>(std::ceil(minWindowFrames))));
        }
        if (tile.longest() - shortest > 1) {
            truth.faults.push_back(tileName(named) + ": green for " + std::to_string(shortest) + " to " +
                                   std::to_string(tile.longest()) + " frames in different physics phases");
        }
    }

    // Every tap is needed: a level played with one tap left out must be lost.
    truth.leftOut = truth.tiles;
    std::vector<MissRun> misses(static_cast<size_t>(truth.tiles));
    // The engine is a temporary that lives until encode has returned, so each tile gets a new one.
    // A dead worker leaves a default MissRun, which is counted below as a shortcut.
    runInWorkers(
        truth.tiles, jobs, [&](int tile) { return encode(playWithTapLeftOut(*makeEngine(), level, tile)); },
        [&](int tile, const WorkerResult& result) {
            if (result.text) misses[static_cast<size_t>(tile)] = decodeMiss(*result.text);
        });
    for (const MissRun& miss : misses) {
        // Taken before the outcome is looked at, so runs that did not end on a hazard count here
        // as well.
        truth.longestMiss = std::max(truth.longestMiss, miss.seconds);
        if (miss.outcome == MissRun::Fatal) continue;
        ++truth.shortcuts;
        char when[32];
        std::snprintf(when, sizeof when, "%.2f", static_cast<double>(miss.seconds));
        truth.faults.push_back("leaving out the tap on the " + tileName(miss.missed) +
                               (miss.outcome == MissRun::Finished
                                    ? ", the run still finished the level"
                                    : ", the run went on for " + std::string(when) + " s"));
    }
    // Set last, since the checks above report only by adding to the faults.
    truth.truthful = truth.faults.empty();
    return truth;
}

}  // namespace engine
