// The game in its real window (it needs a display: under Xvfb, run a window manager such as openbox too),
// level 1 entered from the map, measured against the times its frames were presented (SDL_RenderPresent
// returned):
//   FramesDrawn     a second into level 1, where the runner goes straight, the drawn camera's step of each
//                   presented frame against the time between presents: even motion shows as the same step
//                   each frame (none repeating one before) at the game's speed.
//   TapToTurnDrawn  taps sent as Space-key SDL events from another thread, each at a random moment of a frame
//                   once the look-ahead line meets an arrow tile that turns the runner: the time from the
//                   event to the first presented frame that draws the runner turned (its picture's angle),
//                   and to the one that draws its path bent (drawn where it stands at the present moment,
//                   carried on from the physics state at its new velocity: the same frame). A turn made in
//                   a game frame whose physics state stands at the very moment drawn (a step just ended, the
//                   display right on a game frame) draws the runner at the corner itself: the new way can
//                   show only from the next frame. The table counts those taps apart ("at the corner").
// The table after the run gives the median and the worst beside the bound of one frame plus one physics step,
// and how many taps were over it.
// ARROWDASH_DISPLAY_HZ=N names the display's rate where the display does not (with SDL_RENDER_VSYNC=0 it is
// the frame cap): other rates on a virtual display.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/options.hpp"
#include "app/windowed_game.hpp"
#include "engine/camera.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/physics.hpp"
#include "engine/scene_object.hpp"
#include "engine/sprite_renderer.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/level_manager.hpp"
#include "game/flow/player_controller.hpp"
#include "game/flow/ui_manager.hpp"
#include "game/rules/names.hpp"
#include "game/rules/progress.hpp"

namespace {

using namespace engine;

constexpr int kTaps = 40;
// A tap whose effect never shows within this long is a fault of the run, not a latency.
constexpr double kGiveUpSeconds = 1.0;

double nowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

/// The direction an arrow tile turns the runner to (0 up, 90 left, 270 right), as a unit vector.
Vec2 headingOf(float angle) {
    if (angle == 90) return {-1, 0};
    if (angle == 270) return {1, 0};
    return {0, 1};
}

/// The game in its window with level 1 entered, and the taps sent to it.
class WindowRun {
  public:
    WindowRun() {
        log().setEcho(false);
        char folder[] = "/tmp/arrowdash-window-XXXXXX";
        if (!mkdtemp(folder)) return;
        dataDir_ = folder;
        AppOptions options;
        options.dataDir = dataDir_;
        // ARROWDASH_DISPLAY_HZ=N: the display's rate where it does not say (with SDL_RENDER_VSYNC=0, the
        // frame cap), to measure other rates on a virtual display.
        if (const char* hz = std::getenv("ARROWDASH_DISPLAY_HZ")) options.displayHz = std::atoi(hz);
        game_ = std::make_unique<WindowedGame>(options);
        if (!game_->ok()) return;
        ok_ = enter();
    }
    ~WindowRun() {
        if (sender_.joinable()) sender_.join();
        game_.reset();
        std::error_code ignored;
        if (!dataDir_.empty()) std::filesystem::remove_all(dataDir_, ignored);
    }
    bool ok() const { return ok_; }
    double frameSeconds() const { return 1.0 / game_->frameRate(); }

    /// Plays until an arrow tile that turns the runner is in sight, sends a tap at a random moment within
    /// the next frame, and plays until the turn is drawn and then the path. False when that failed.
    bool tapOnce(double& toTurn, double& toPath, bool& atCorner) {
        Engine& engine = game_->engine();
        for (int frames = 0; frames < 20 * 60; ++frames) {
            if (!frame()) return false;
            PlayerController* player = PlayerController::_instance.get();
            if (!player || gameOver()) {
                if (!enter()) return false;
                continue;
            }
            Collider* tile = player->MoveMent.collider.get();
            if (!tile || &tile->object() == lastTile_) continue;
            const std::string& layer = tile->object().layerName();
            if (layer == names::kJumpLayer) {
                lastTile_ = &tile->object();
                send(0);  // not measured: leaps over what follows
                continue;
            }
            if (layer != names::kArrowLayer) continue;
            const Vec2 heading = headingOf(tile->object().transform().eulerZ());
            const Vec2 v = player->_rb ? player->_rb->velocity() : Vec2{};
            if (v.x * heading.x + v.y * heading.y > 0) continue;  // already going that way
            lastTile_ = &tile->object();
            return measure(engine, *player, heading, toTurn, toPath, atCorner);
        }
        return false;
    }

    /// Level 1 entered afresh, the camera given a second of game time to take the runner's pace, then the
    /// frames of the next `seconds`: when each was presented and where the camera was drawn.
    bool straightRun(double seconds, std::vector<double>& presented, std::vector<float>& cameraY) {
        if (!enter()) return false;
        Engine& engine = game_->engine();
        const double from = engine.time().time() + 1.0;
        while (engine.time().time() < from)
            if (!frame()) return false;
        while (engine.time().time() < from + seconds) {
            if (!frame() || gameOver()) return false;
            const Camera* camera = mainCamera(engine);
            if (!camera) return false;
            presented.push_back(game_->presentedAt());
            cameraY.push_back(engine.motion().drawnPosition(camera->object()).y);
        }
        return true;
    }

  private:
    bool frame() {
        const bool more = game_->runFrame();
        if (sender_.joinable() && sent_.load()) sender_.join();
        return more;
    }

    bool gameOver() const {
        UIManager* screens = UIManager::_instance.get();
        return screens && screens->GameOverShownPanel && screens->GameOverShownPanel->activeInHierarchy();
    }

    /// Level 1 from the map, with the help panel already seen.
    bool enter() {
        Engine& engine = game_->engine();
        engine.settings().setInt(progress::kHelpPanel, 1);
        engine.loadSceneNow("LevelGame");
        if (!frame()) return false;
        LevelManager* levels = LevelManager::_instance.get();
        SceneObject* holder = levels && !levels->Level.empty() ? levels->Level[0].get() : nullptr;
        SceneObject* button = holder ? holder->child("ButtonLevel") : nullptr;
        Button* press = button ? button->getComponent<Button>() : nullptr;
        if (!press || !press->press()) return false;
        for (int i = 0; i < 30; ++i)
            if (!frame()) return false;
        lastTile_ = nullptr;
        return PlayerController::_instance.get() != nullptr;
    }

    /// Sends a Space-key tap `delay` seconds from now, from another thread, as a device would.
    void send(double delay) {
        if (sender_.joinable()) sender_.join();
        sent_ = false;
        sender_ = std::thread([this, delay] {
            std::this_thread::sleep_for(std::chrono::duration<double>(delay));
            SDL_Event down{};
            down.type = SDL_KEYDOWN;
            down.key.state = SDL_PRESSED;
            down.key.keysym.sym = SDLK_SPACE;
            down.key.keysym.scancode = SDL_SCANCODE_SPACE;
            sentAt_ = nowSeconds();
            SDL_PushEvent(&down);
            SDL_Event up = down;
            up.type = SDL_KEYUP;
            up.key.state = SDL_RELEASED;
            SDL_PushEvent(&up);
            sent_ = true;
        });
    }

    const SpriteDraw* drawnRunner(Engine& engine, const PlayerController& player) {
        const Camera* camera = mainCamera(engine);
        const SpriteRenderer* picture = player.object().getComponent<SpriteRenderer>();
        if (!camera || !picture) return nullptr;
        for (const SpriteDraw& d : spriteDrawList(engine, *camera, Camera::kPortraitAspect))
            if (d.renderer == picture) return &d;
        return nullptr;
    }

    bool measure(Engine& engine, PlayerController& player, Vec2 heading, double& toTurn, double& toPath,
                 bool& atCorner) {
        const SpriteDraw* before = drawnRunner(engine, player);
        if (!before) return false;
        const float angleBefore = before->rotation;
        Vec3 last = engine.motion().drawnPosition(player.object());
        send(std::uniform_real_distribution<double>(0, frameSeconds())(random_));
        toTurn = toPath = -1;
        while (toPath < 0) {
            if (!frame()) return false;
            if (!PlayerController::_instance || PlayerController::_instance.get() != &player) return false;
            const double presented = game_->presentedAt();
            if (!sent_.load()) continue;
            if (presented - sentAt_ > kGiveUpSeconds) return false;
            const SpriteDraw* now = drawnRunner(engine, player);
            const float enough = 0.2f * player.SpeedUp * static_cast<float>(frameSeconds());
            if (toTurn < 0 && now && std::abs(now->rotation - angleBefore) > 45 &&
                std::abs(now->rotation - angleBefore) < 315) {
                toTurn = presented - sentAt_;
                // How far past the physics state the turned runner is drawn on its new way.
                const Vec3 ahead = engine.motion().drawnOffset(player.object());
                atCorner = ahead.x * heading.x + ahead.y * heading.y <= enough;
            }
            const Vec3 at = engine.motion().drawnPosition(player.object());
            const Vec3 moved = at - last;
            last = at;
            const float along = moved.x * heading.x + moved.y * heading.y;
            if (toTurn >= 0 && along > enough) toPath = presented - sentAt_;
        }
        return true;
    }

    std::filesystem::path dataDir_;
    std::unique_ptr<WindowedGame> game_;
    bool ok_ = false;
    const SceneObject* lastTile_ = nullptr;
    std::thread sender_;
    std::atomic<bool> sent_{false};
    std::atomic<double> sentAt_{0};
    std::mt19937 random_{12345};
};

struct Figures {
    std::vector<double> turn, path;
    std::vector<bool> atCorner;     // per tap: the turn's frame drew the runner at the corner
    std::vector<double> intervals;  // between presents
    std::vector<double> steps;      // of the drawn camera, world units
    double frame = 0;
};

Figures& figures() {
    static Figures f;
    return f;
}

void BM_FramesDrawn(benchmark::State& state) {
    WindowRun run;
    if (!run.ok()) {
        state.SkipWithError("no window: the game needs a display (DISPLAY, with a window manager)");
        return;
    }
    Figures& f = figures();
    for (auto _ : state) {
        std::vector<double> presented;
        std::vector<float> cameraY;
        if (!run.straightRun(0.8, presented, cameraY)) {
            state.SkipWithError("level 1 did not run straight");
            return;
        }
        for (size_t i = 1; i < presented.size(); ++i) {
            f.intervals.push_back(presented[i] - presented[i - 1]);
            f.steps.push_back(cameraY[i] - cameraY[i - 1]);
        }
        state.SetIterationTime(presented.back() - presented.front());
    }
}
BENCHMARK(BM_FramesDrawn)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TapToTurnDrawn(benchmark::State& state) {
    WindowRun run;
    if (!run.ok()) {
        state.SkipWithError("no window: the game needs a display (DISPLAY, with a window manager)");
        return;
    }
    Figures& f = figures();
    f.frame = run.frameSeconds();
    for (auto _ : state) {
        double turn = 0, path = 0;
        bool atCorner = false;
        if (!run.tapOnce(turn, path, atCorner)) {
            state.SkipWithError("a tap did not turn the runner");
            return;
        }
        f.turn.push_back(turn);
        f.path.push_back(path);
        f.atCorner.push_back(atCorner);
        state.SetIterationTime(turn);
    }
    state.counters["frame_ms"] = f.frame * 1e3;
}
BENCHMARK(BM_TapToTurnDrawn)->UseManualTime()->Iterations(kTaps)->Unit(benchmark::kMillisecond);

// Prints the figures of the taps above once the run is over.
struct Summary {
    Summary() { figures(); }  // made first, so it outlives this
    ~Summary() {
        const Figures& f = figures();
        if (!f.steps.empty()) {
            const auto [low, high] = std::minmax_element(f.steps.begin(), f.steps.end());
            const auto [shortest, longest] = std::minmax_element(f.intervals.begin(), f.intervals.end());
            double distance = 0, seconds = 0;
            for (double s : f.steps) distance += s;
            for (double s : f.intervals) seconds += s;
            int repeats = 0;
            for (double s : f.steps) repeats += s <= 0.25 * distance / f.steps.size();
            // Pixels of a 960-pixel-high screen under the level's view, 8.64 units high.
            const double pixels = 960 / 8.64;
            std::printf(
                "\n%zu frames presented %.1f to %.1f ms apart; the drawn camera moved %.2f to %.2f px a "
                "frame "
                "(largest / smallest %.2f), %d repeated; %.2f units a second\n",
                f.steps.size(), *shortest * 1e3, *longest * 1e3, *low * pixels, *high * pixels,
                *low > 0 ? *high / *low : 0.0, repeats, distance / seconds);
        }
        if (f.turn.empty()) return;
        const double bound = f.frame + Time::kFixedStep;
        auto line = [&](const char* what, std::vector<double> v) {
            std::sort(v.begin(), v.end());
            double sum = 0;
            for (double x : v) sum += x;
            const auto over = std::count_if(v.begin(), v.end(), [bound](double x) { return x > bound; });
            std::printf("%-34s mean %6.1f ms  median %6.1f ms  worst %6.1f ms  over the bound %ld of %zu\n",
                        what, 1e3 * sum / v.size(), 1e3 * v[v.size() / 2], 1e3 * v.back(),
                        static_cast<long>(over), v.size());
        };
        std::printf("\n%zu taps, frames of %.1f ms (%.0f Hz), physics step %.0f ms: bound %.1f ms\n",
                    f.turn.size(), f.frame * 1e3, 1 / f.frame, Time::kFixedStep * 1e3,
                    (f.frame + Time::kFixedStep) * 1e3);
        line("tap to the turn drawn", f.turn);
        line("tap to the path drawn turned", f.path);
        // The taps whose turn was drawn at the corner, and the others: where the path's extra frame comes
        // from.
        std::vector<double> corner, past;
        for (size_t i = 0; i < f.path.size(); ++i) (f.atCorner[i] ? corner : past).push_back(f.path[i]);
        if (!corner.empty()) line("  of them turned at the corner", corner);
        if (!past.empty()) line("  of them turned past the corner", past);
    }
} summary;

}  // namespace
