#include "autoplay/campaign_check.hpp"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>

#include "autoplay/autoplay.hpp"
#include "levels/level_manager.hpp"
#include "levels/progress.hpp"
#include "platform/engine.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "player/player_controller.hpp"
#include "screens/ui_manager.hpp"

namespace ad {

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLevelTimeout = 120;

/// One level's outcome as the checker saw it.
struct LevelRun {
    bool finished = false;
    int diamonds = 0;
    int total = 0;
    int frames = 0;
};

class CampaignRun {
  public:
    CampaignRun(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {}

    /// Enters `level` from the map: opens it on the grid, shows its page and presses its button.
    bool enterFromMap(int level) {
        SettingsStore& store = engine_.settings();
        store.setInt(progress::kHelpPanel, 1);
        if (store.getInt(progress::kValueMaxLevel) < level) store.setInt(progress::kValueMaxLevel, level);
        engine_.loadSceneNow("LevelGame");
        engine_.frame(kFrame);
        LevelManager* levels = LevelManager::_instance.get();
        if (!levels || level < 1 || level > static_cast<int>(levels->Level.size())) return false;
        SceneObject* button = levels->Level[static_cast<size_t>(level - 1)]->child("ButtonLevel");
        Button* press = button ? button->getComponent<Button>() : nullptr;
        return press && press->press();
    }

    /// Plays until `level` is finished, the character dies, or the time runs out.
    LevelRun play(int level) {
        LevelRun run;
        const int playedIndexWhenFinished = level;
        while (run.frames < static_cast<int>(kLevelTimeout / kFrame)) {
            if (PlayerController* player = PlayerController::_instance.get()) {
                run.diamonds = player->CountItemsEated;
                run.total = player->CountItems;
            }
            engine_.frame(kFrame);
            ++run.frames;
            totalFrames_++;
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

    void report(int level, const LevelRun& run) {
        char line[160];
        std::snprintf(line, sizeof line, "level %d: %s, diamonds %d/%d, %.2f s, %d frames", level,
                      run.finished ? "finished" : "died", run.diamonds, run.total, run.frames * kFrame,
                      run.frames);
        out_ << line << std::endl;
    }

    long totalFrames() const { return totalFrames_; }

  private:
    Engine& engine_;
    std::ostream& out_;
    long totalFrames_ = 0;
};

}  // namespace

bool checkCampaign(Engine& engine, int first, int last, std::ostream& out) {
    const auto started = std::chrono::steady_clock::now();
    CampaignRun campaign(engine, out);
    Autoplay& player = autoplay(engine);
    player.setEnabled(true);
    int finished = 0;
    bool fromMap = true;
    for (int level = first; level <= last; ++level) {
        if (fromMap && !campaign.enterFromMap(level)) {
            out << "level " << level << ": cannot be entered from the map" << std::endl;
            continue;
        }
        const LevelRun run = campaign.play(level);
        campaign.report(level, run);
        finished += run.finished ? 1 : 0;
        fromMap = !run.finished;
    }
    player.setEnabled(false);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char summary[200];
    std::snprintf(summary, sizeof summary,
                  "finished %d of %d levels, %ld frames in %.1f s wall time (%.0f frames/s)", finished,
                  last - first + 1, campaign.totalFrames(), wall,
                  wall > 0 ? campaign.totalFrames() / wall : 0.0);
    out << summary << std::endl;
    return finished == last - first + 1;
}

}  // namespace ad
