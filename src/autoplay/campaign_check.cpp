/*
 * Plays levels in frames of 1/60 s until they are finished or lost, and prints a line per level
 * and a summary. CampaignRun does the work: enterFromMap prepares the store, loads the map and
 * presses the level's button, then play runs frames while it watches the store and the game-over
 * card. It never taps a tile, so the autoplay player must be switched on before play.
 * checkCampaign lets one engine flow from a finish into the next level; checkLevels gives each
 * level its own engine and gets the result back as text.
 */
#include "autoplay/campaign_check.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "autoplay/autoplay.hpp"
#include "autoplay/worker_pool.hpp"
#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/parts/scroll_snap_rect.hpp"
#include "game/rules/progress.hpp"

namespace engine {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLevelTimeout = 120;
// A page glide settles in well under a second.
constexpr int kGlideFrames = 120;

/// One level's outcome as the checker saw it.
struct LevelRun {
    bool finished = false;
    int diamonds = 0;
    int total = 0;
    int frames = 0;
};

/// Turns the map's pages with its arrows, as a player would, until the page holding `holder` is shown
/// (the map opens on the page of the best level stored, which need not be this one's).
bool pageTo(Engine& engine, const SceneObject& holder) {
    ScrollSnapRect* pager = ScrollSnapRect::_instance.get();
    if (!pager) return false;
    int target = -1;
    for (size_t i = 0; i < pager->page.size(); ++i)
        for (const SceneObject* o = &holder; o; o = o->parent())
            if (o == pager->page[i].get()) target = static_cast<int>(i);
    if (target < 0) return false;
    // The current page is read again before each press, so going from page 0 to page 2 presses the
    // next arrow twice. The bound allows one press more than there are pages (4 for 3 pages),
    // which ends the loop when the arrows do not reach the target.
    for (size_t turns = 0; pager->currentPage() != target && turns <= pager->page.size(); ++turns) {
        SceneObject* arrow = (pager->currentPage() < target ? pager->nextButton : pager->prevButton).get();
        Button* button = arrow ? arrow->getComponent<Button>() : nullptr;
        if (!button || !button->press()) return false;
        engine.frame(kFrame);
    }
    for (int frames = 0; pager->gliding() && frames < kGlideFrames; ++frames) engine.frame(kFrame);
    return pager->currentPage() == target;
}

class CampaignRun {
  public:
    explicit CampaignRun(Engine& engine) : engine_(engine) {}

    /// Enters `level` from the map: opens it on the grid, pages the map to it and presses its button.
    bool enterFromMap(int level, int phase = -1) {
        SettingsStore& store = engine_.settings();
        // Both values are stored before the scene loads, because the map opens from what is
        // stored. The best level is only raised: entering level 7 turns a stored 4 into 7 and
        // leaves a stored 9 alone.
        store.setInt(progress::kHelpPanel, 1);
        if (store.getInt(progress::kValueMaxLevel) < level) store.setInt(progress::kValueMaxLevel, level);
        engine_.loadSceneNow("LevelGame");
        engine_.frame(kFrame);
        // The button is looked up before the wait because paging runs frames of its own, which
        // would move the physics cycle on.
        Button* press = levelButtonOnMap(engine_, level);
        waitForPhysicsPhase(engine_, phase);
        if (!press || !press->press()) return false;
        // A run starts its physics clock afresh at the press (so that a replay meets the steps the same
        // way): the phase is set from there, in the steps of 1/300 s that 60 frames against 50 steps take.
        if (phase >= 0) engine_.setPhysicsPhase((phase % kPhysicsPhases) / 300.0);
        return true;
    }

    /// Plays until `level` is finished, the character dies, or the time runs out.
    LevelRun play(int level) {
        LevelRun run;
        // The finish is read from the store: level 5 is over once the stored play level is 5, so
        // another value must stand there while it is being played.
        const int playedIndexWhenFinished = level;
        while (run.frames < static_cast<int>(kLevelTimeout / kFrame)) {
            // Read before the frame, so the result holds the counts as they stood when the last
            // frame began; while no player exists the earlier counts stay.
            if (PlayerController* player = PlayerController::_instance.get()) {
                run.diamonds = player->CountItemsEated;
                run.total = player->CountItems;
            }
            engine_.frame(kFrame);
            ++run.frames;
            totalFrames_++;
            // Tested before the game-over card, so a frame that brings both counts as finished.
            // Running out of time leaves `finished` false, the same as a death.
            if (engine_.settings().getInt(progress::kValuePlayLevel) == playedIndexWhenFinished) {
                run.finished = true;
                return run;
            }
            UIManager* screens = UIManager::_instance.get();
            if (screens && screens->GameOverShownPanel && screens->GameOverShownPanel->activeInHierarchy())
                return run;
        }
        return run;
    }

    long totalFrames() const { return totalFrames_; }

  private:
    Engine& engine_;
    long totalFrames_ = 0;
};

// Game seconds come from the frame count, so 1500 frames read as 25.00 s however long they took to
// compute.
std::string reportLine(int level, const LevelRun& run) {
    char line[160];
    std::snprintf(line, sizeof line, "level %d: %s, diamonds %d/%d, %.2f s, %d frames", level,
                  run.finished ? "finished" : "died", run.diamonds, run.total, run.frames * kFrame,
                  run.frames);
    return line;
}

std::string notEnteredLine(int level) {
    return "level " + std::to_string(level) + ": cannot be entered from the map";
}

void printSummary(std::ostream& out, int finished, int levels, long frames,
                  std::chrono::steady_clock::time_point started, const std::string& workers) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char summary[200];
    std::snprintf(summary, sizeof summary,
                  "finished %d of %d levels, %ld frames in %.1f s wall time (%.0f frames/s%s)", finished,
                  levels, frames, wall, wall > 0 ? frames / wall : 0.0, workers.c_str());
    out << summary << std::endl;
}

/// One level played on its own, as a worker sends it back: "1 FRAMES LINE" when finished, "0 FRAMES LINE"
/// when not.
std::string playAlone(const EngineMaker& makeEngine, int level) {
    const std::unique_ptr<Engine> engine = makeEngine();
    autoplay(*engine).setEnabled(true);
    CampaignRun campaign(*engine);
    // A level that cannot be entered answers in the same form, with 0 finished and 0 frames, so
    // the reader adds it up without a special case.
    if (!campaign.enterFromMap(level)) return "0 0 " + notEnteredLine(level);
    const LevelRun run = campaign.play(level);
    return std::string(run.finished ? "1 " : "0 ") + std::to_string(run.frames) + " " +
           reportLine(level, run);
}

}  // namespace

Button* levelButtonOnMap(Engine& engine, int level) {
    LevelManager* levels = LevelManager::_instance.get();
    if (!levels || level < 1 || level > static_cast<int>(levels->Level.size())) return nullptr;
    SceneObject* holder = levels->Level[static_cast<size_t>(level - 1)].get();
    if (!holder || !pageTo(engine, *holder)) return nullptr;
    SceneObject* button = holder->child("ButtonLevel");
    return button ? button->getComponent<Button>() : nullptr;
}

// In units of 1/300 s a frame is 5 and a physics step 6, so the remainder shifts by one unit a
// frame and the pattern repeats after six. Phase 2 runs frames up to the stepless one, then that
// one, then two more; phase 8 does the same, and a negative phase runs none.
void waitForPhysicsPhase(Engine& engine, int phase) {
    if (phase < 0) return;
    // The frame that runs no step begins the cycle.
    for (int i = 0; i < kPhysicsPhases && engine.physicsStepsIn(kFrame) != 0; ++i) engine.frame(kFrame);
    engine.frame(kFrame);
    for (int i = 0; i < phase % kPhysicsPhases; ++i) engine.frame(kFrame);
}

bool enterLevelFromMap(Engine& engine, int level, int phase) {
    return CampaignRun(engine).enterFromMap(level, phase);
}

bool checkCampaign(Engine& engine, int first, int last, std::ostream& out) {
    const auto started = std::chrono::steady_clock::now();
    CampaignRun campaign(engine);
    Autoplay& player = autoplay(engine);
    player.setEnabled(true);
    int finished = 0;
    // After a finish the game flows on by itself, so the map is used only for the first level and
    // after a loss or a failed entry. Over levels 1 to 3 with a death in 2, levels 1 and 3 are
    // entered from the map.
    bool fromMap = true;
    for (int level = first; level <= last; ++level) {
        if (fromMap && !campaign.enterFromMap(level)) {
            out << notEnteredLine(level) << std::endl;
            continue;
        }
        const LevelRun run = campaign.play(level);
        out << reportLine(level, run) << std::endl;
        finished += run.finished ? 1 : 0;
        fromMap = !run.finished;
    }
    player.setEnabled(false);
    printSummary(out, finished, last - first + 1, campaign.totalFrames(), started, "");
    return finished == last - first + 1;
}

bool checkLevels(const EngineMaker& makeEngine, int first, int last, int jobs, std::ostream& out,
                 std::ostream* timeline) {
    const auto started = std::chrono::steady_clock::now();
    const int64_t checking = monotonicNs();
    const int levels = last - first + 1;
    int finished = 0;
    long frames = 0;
    std::string spread;
    runInWorkers(
        levels, jobs, [&](int task) { return playAlone(makeEngine, first + task); },
        [&](int task, const WorkerResult& result) {
            const int level = first + task;
            // Noted before the check for a dead worker, so such a level has its timeline entry
            // too.
            if (timeline)
                spread += "level " + std::to_string(level) + " worker " + std::to_string(result.worker) +
                          " " + std::to_string(result.startedNs) + " " + std::to_string(result.endedNs) +
                          " " + std::to_string(result.cpuNs) + "\n";
            if (!result.text) {
                out << "level " << level << ": not checked, " << result.death << std::endl;
                return;
            }
            // Reading the numbers stops at the space before the line; dropping it lets getline
            // take the rest whole, so "1 1500 level 3: ..." gives 1, 1500 and the text from
            // "level".
            std::istringstream fields(*result.text);
            int done = 0;
            long played = 0;
            fields >> done >> played;
            fields.ignore(1);
            std::string line;
            std::getline(fields, line);
            out << line << std::endl;
            finished += done;
            frames += played;
        });
    // The summary names no more workers than levels, and at least one: 8 jobs for 3 levels read as
    // 3 jobs.
    const int workers = std::max(1, std::min(jobs, levels));
    printSummary(out, finished, levels, frames, started,
                 ", " + std::to_string(workers) + (workers == 1 ? " job" : " jobs"));
    if (timeline)
        *timeline << "checking " << checking << "\n" << spread << "reported " << monotonicNs() << std::endl;
    return finished == levels;
}

}  // namespace engine
