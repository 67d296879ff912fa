// The browser version's entry: the windowed game driven by the page's animation frames, its data folder
// kept in the browser's IndexedDB by the page (web/shell.html).
#ifdef __EMSCRIPTEN__

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/options.hpp"
#include "app/windowed_game.hpp"
#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "engine/engine.hpp"
#include "engine/frame_clock.hpp"
#include "engine/json_text.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/scene_object.hpp"
#include "engine/script.hpp"
#include "engine/ui/button.hpp"
#include "game/flow/replay_watch.hpp"
#include "game/flow/run_recorder.hpp"
#include "game/parts/erase_dialog.hpp"
#include "services/network.hpp"

// The page's side (web/shell.html): copy the data folder to IndexedDB (at once, or soon after a commit of
// the store); note the first drawn frame; show that the game has ended, or could not start.
EM_JS(void, pageSaveDataFolder, (), {
    if (Module.arrowdashSaveDataFolder) Module.arrowdashSaveDataFolder();
});
EM_JS(void, pageStoreCommitted, (), {
    if (Module.arrowdashStoreCommitted) Module.arrowdashStoreCommitted();
});
EM_JS(void, pageFirstFrame, (), {
    if (Module.arrowdashFirstFrame) Module.arrowdashFirstFrame();
});
EM_JS(void, pageGameEnded, (), {
    if (Module.arrowdashGameEnded) Module.arrowdashGameEnded();
});
EM_JS(void, pageCouldNotStart, (), {
    if (Module.arrowdashCouldNotStart) Module.arrowdashCouldNotStart();
});
EM_JS(int, browserOnline, (), { return navigator.onLine ? 1 : 0; });

namespace engine {

namespace {

// A longer gap between two animation frames is the page coming back from the background, where the
// browser ran no frames at all: that time is not game time, and the frame counts as one of the target rate.
constexpr double kLongestFrameSeconds = 0.25;

WindowedGame* game = nullptr;  // lives as long as the page
double lastFrame = 0;
bool drawnOnce = false;
bool ended = false;
bool stopped = false;  // the page handed the game to another tab: no more frames
// The page's animation frames come at the display's refresh, which the browser does not tell: the frames
// show it, and each frame counts as the whole refreshes it stood for.
FrameClock frameClock;
RefreshEstimate refresh;

// Commits the settings (a flush that writes saves the folder too) and saves the folder in any case.
void saveAll() {
    game->engine().settings().flush();
    pageSaveDataFolder();
}

// One animation frame. `timeMs` is the frame's time as the browser gives it to every callback of the frame:
// on the display's refresh, unlike the clock read inside the callback, which wobbles with the page's work.
EM_BOOL runFrame(double timeMs, void* /*unused*/) {
    // (The animation-frame loop is the game's own, not Emscripten's main loop: the page stops it here.)
    if (stopped) return EM_FALSE;
    const double now = timeMs / 1000.0;
    double seconds = now - lastFrame;
    if (seconds > kLongestFrameSeconds || seconds < 0)
        seconds = 1.0 / std::max(1, game->engine().time().targetFrameRate());
    lastFrame = now;
    refresh.note(seconds);
    if (std::abs(refresh.hz() - frameClock.refreshRate()) > 0.5) frameClock.setRefreshRate(refresh.hz());
    if (!game->step(static_cast<float>(frameClock.advance(seconds)))) {
        // The player quit. A page cannot close itself: save, stop the loop, and let the page offer a restart.
        ended = true;
        saveAll();
        pageGameEnded();
        return EM_FALSE;
    }
    // A page can be closed or reloaded at any moment, with no time to finish a save: what the frame wrote
    // is committed at its end (one transaction for everything the frame did), and the commit hook has the
    // page copy it to IndexedDB soon after.
    game->engine().settings().flush();
    if (!drawnOnce) pageFirstFrame();
    drawnOnce = true;
    return EM_TRUE;
}

// Whether the game's Back stays in the game: anywhere but on the bare level map (no menu, options,
// question or level over it), where the phone's Back leaves the page as it does elsewhere.
bool backStaysInGame(Engine& engine) {
    if (ended) return false;
    if (engine.activeSceneName() != "LevelGame") return true;
    const Scene& scene = engine.scene();
    auto shown = [&scene](std::string_view path) {
        const SceneObject* object = scene.findPath(path);
        return object && object->activeInHierarchy();
    };
    const EraseDialog* question = EraseDialog::_instance.get();
    return !shown("MapCanvas/MenuLevel") || shown("MapCanvas/MenuMain") || shown("MapCanvas/OpitionsMenu") ||
           shown("LevelCanvas") || (question && question->isOpen());
}

}  // namespace

NetworkReachability Network::systemReachability() {
    return browserOnline() ? NetworkReachability::ReachableViaLocalAreaNetwork
                           : NetworkReachability::NotReachable;
}

int runBrowser(const AppOptions& options) {
    game = new WindowedGame(options);
    if (!game->ok()) {
        pageCouldNotStart();
        return 1;
    }
    game->engine().settings().setCommitHook([](SettingsStore::CommitStage stage) {
        if (stage == SettingsStore::CommitStage::Committed) pageStoreCommitted();
    });
    lastFrame = emscripten_get_now() / 1000.0;
    // The browser paces the frames (requestAnimationFrame); main returns to it here, and the page runs on.
    emscripten_request_animation_frame_loop(runFrame, nullptr);
    return 0;
}

}  // namespace engine

namespace {

/// The "replay ..." requests of arrowdash_inspect.
std::string replayRequest(engine::Engine& engine, const std::string& request) {
    using nlohmann::json;
    engine::ReplayWatch& watch = engine::replayWatch(engine);
    if (request == "last") {
        const auto& last = engine::runRecorder(engine).lastEnded();
        if (!last) return json{{"error", "no run has ended yet"}}.dump();
        return json{{"replay", engine::writeReplay(*last)}}.dump();
    }
    if (request.rfind("watch ", 0) == 0) {
        engine::ReplayRead read =
            engine::readReplay(request.substr(6), engine::runRecorder(engine).content());
        if (!read.replay) return json{{"error", read.error}}.dump();
        if (!watch.watch(*read.replay)) return json{{"error", "a replay is being watched"}}.dump();
        return "{}";
    }
    if (request == "skip") {
        watch.skipToEnd();
        return "{}";
    }
    if (request == "state") {
        static constexpr const char* kStates[] = {"idle", "starting", "playing", "over"};
        const engine::RunOutcome seen = watch.seen();
        json levels = json::array();
        for (const engine::LevelResult& l : seen.levels) levels.push_back({l.level, l.diamonds, l.of});
        const auto difference = watch.difference();
        return json{{"state", kStates[static_cast<int>(watch.state())]},
                    {"difference", difference ? json(*difference) : json(nullptr)},
                    {"seen",
                     {{"end", seen.end},
                      {"endLevel", seen.endLevel},
                      {"endStep", seen.endStep},
                      {"score", seen.score},
                      {"diamonds", seen.diamonds},
                      {"levels", levels}}}}
            .dump();
    }
    return json{{"error", "unknown replay request '" + request + "'"}}.dump();
}

}  // namespace

extern "C" {

/// Called by the page when it is hidden or closed: commits the settings and copies the data folder out.
EMSCRIPTEN_KEEPALIVE void arrowdash_save() {
    if (engine::game) engine::saveAll();
}

/// The phone's or the browser's Back, as the page hands it over (it keeps a history entry for it while
/// `arrowdash_back_stays` says 1): the game's Back in the next frame.
EMSCRIPTEN_KEEPALIVE void arrowdash_back() {
    if (engine::game) engine::game->engine().input().pressKey("escape");
}

/// Called by the page when this tab lets another one play: the next animation frame ends the loop, so the
/// game steps, draws and writes nothing more.
EMSCRIPTEN_KEEPALIVE void arrowdash_stop() {
    engine::stopped = true;
}

/// 1 while the game's Back stays in the game; 0 on the bare level map or once the game has ended.
EMSCRIPTEN_KEEPALIVE int arrowdash_back_stays() {
    return engine::game && engine::backStaysInGame(engine::game->engine()) ? 1 : 0;
}

/// For the page and its tests, between frames: "state" gives the clock and the scene as JSON; "drawn PATH"
/// where that object is drawn and where it stands; "dump prefs", "dump scene [PATH]" and "dump log" answer
/// as the headless runner's script does; "press PATH" presses a button and "autoplay on|off" switches the
/// autoplay player, as in a script; "play level N" has the autoplay player finish level N. Replays: "replay
/// last" gives the last run that ended ({"replay": its file's text}), "replay watch TEXT" watches a replay,
/// "replay skip" skips it to its end, "replay state" says how the watch stands ({"state", "difference",
/// "seen"}). The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* arrowdash_inspect(const char* request) {
    static std::string answer;
    if (!engine::game) return "";
    engine::Engine& engine = engine::game->engine();
    const std::string line = request ? request : "";
    if (line == "state") {
        const engine::Time& time = engine.time();
        answer = engine::jsonLine(nlohmann::json{{"time", time.time()},
                                                 {"unscaledTime", time.unscaledTime()},
                                                 {"frame", time.frameCount()},
                                                 {"timeScale", time.timeScale()},
                                                 {"scene", engine.activeSceneName()}});
    } else if (line.rfind("replay ", 0) == 0) {
        answer = replayRequest(engine, line.substr(7));
    } else if (line == "autoplay on" || line == "autoplay off") {
        engine::autoplay(engine).setEnabled(line == "autoplay on");
        answer = "{}";
    } else if (line.rfind("drawn ", 0) == 0) {
        // Where an object is drawn this frame (between its physics states) and where the game has it.
        const engine::SceneObject* object = engine.scene().findPath(line.substr(6));
        if (!object) {
            answer = engine::jsonLine(nlohmann::json{{"error", "no object at '" + line.substr(6) + "'"}});
        } else {
            const engine::Vec3 drawn = engine.motion().drawnPosition(*object);
            const engine::Vec3 standing = object->transform().position();
            answer = engine::jsonLine(nlohmann::json{{"drawn", {drawn.x, drawn.y, drawn.z}},
                                                     {"position", {standing.x, standing.y, standing.z}},
                                                     {"frame", engine.time().frameCount()},
                                                     {"time", engine.time().time()}});
        }
    } else if (line.rfind("play level ", 0) == 0) {
        // The autoplay player plays the level to its finish at once (frames back to back) and goes back to
        // the map: one ended run, as a player's would be, for the tests of what follows a run.
        std::ostringstream report;
        const int level = std::atoi(line.c_str() + 11);
        bool ok = level > 0 && engine::checkCampaign(engine, level, level, report);
        engine::SceneObject* back = engine.scene().find("LevelCanvas/Back");
        engine::Button* button = back ? back->getComponent<engine::Button>() : nullptr;
        ok = ok && button && button->press();
        answer = engine::jsonLine(nlohmann::json{{"finished", ok}, {"report", report.str()}});
    } else if (line.rfind("dump ", 0) == 0 || line.rfind("press ", 0) == 0) {
        std::ostringstream out;
        engine::ScriptRunner runner(engine, out);
        if (auto error = runner.runLine(line)) out << engine::jsonLine(nlohmann::json{{"error", *error}});
        answer = out.str();
        if (answer.empty()) answer = "{}";
    } else {
        answer = engine::jsonLine(nlohmann::json{{"error", "unknown request '" + line + "'"}});
    }
    return answer.c_str();
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
