#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "app/options.hpp"
#include "app/script_gamepad.hpp"
#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/script.hpp"
#include "platform/sdl/offscreen_camera.hpp"
#include "scenes/scenes.hpp"
#include "services/desktop/desktop_services.hpp"

namespace ad {

namespace {

// Fault injection for the kill sweep: ARROWDASH_KILL_AT_COMMIT=N kills the run right after the N-th commit of
// the settings store, ARROWDASH_KILL_IN_COMMIT=N with the N-th transaction written but not committed. A kill,
// not an exit: nothing gets to clean up, as when the player's machine loses power.
bool installKillSwitch(SettingsStore& settings) {
    struct Trigger {
        const char* variable;
        SettingsStore::CommitStage stage;
    };
    static constexpr Trigger kTriggers[] = {
        {"ARROWDASH_KILL_AT_COMMIT", SettingsStore::CommitStage::Committed},
        {"ARROWDASH_KILL_IN_COMMIT", SettingsStore::CommitStage::Written}};
    for (const Trigger& trigger : kTriggers) {
        const char* text = std::getenv(trigger.variable);
        if (!text) continue;
        int at = 0;
        const char* end = text + std::strlen(text);
        const auto [stop, error] = std::from_chars(text, end, at);
        if (error != std::errc() || stop != end || at < 1) {
            std::cerr << "arrowdash: " << trigger.variable << " must be a commit number from 1, not '" << text
                      << "'\n";
            return false;
        }
        auto seen = std::make_shared<int>(0);
        settings.setCommitHook([seen, at, stage = trigger.stage](SettingsStore::CommitStage now) {
            if (now == stage && ++*seen == at) std::raise(SIGKILL);
        });
    }
    return true;
}

/// --autoplay: without --data-dir each level alone in a fresh in-memory engine, shared out to the jobs;
/// with it, one run on that store.
int runCampaignCheck(const AppOptions& options) {
    Engine::Options engineOptions = ad::engineOptions(options, /*headless=*/true);
    if (!options.dataDir.empty()) {
        Engine engine(engineOptions);
        if (!installKillSwitch(engine.settings())) return 2;
        registerGame(engine);
        return checkCampaign(engine, options.firstLevel, options.lastLevel, std::cout) ? 0 : 1;
    }
    // A check run must not touch the player's own progress.
    engineOptions.dataDir.clear();
    const EngineMaker makeEngine = [engineOptions] {
        auto engine = std::make_unique<Engine>(engineOptions);
        registerGame(*engine);
        return engine;
    };
    const int jobs =
        options.jobs.value_or(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    return checkLevels(makeEngine, options.firstLevel, options.lastLevel, jobs, std::cout) ? 0 : 1;
}

}  // namespace

int runHeadless(const AppOptions& options) {
    if (options.autoplay) return runCampaignCheck(options);
    Engine engine(ad::engineOptions(options, /*headless=*/true));
    if (!installKillSwitch(engine.settings())) return 2;
    installDesktopServices(engine);
    registerGame(engine);
    engine.loadSceneNow(kFirstScene);

    ScriptRunner runner(engine, std::cout);
    // The offscreen screen serves `screenshot FILE` and the game's own screen captures (the share button).
    sdl::OffscreenCamera camera(engine);
    camera.installCapture();
    runner.addCommand("screenshot", [&](const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 1) return "usage: screenshot FILE";
        return camera.screenshot(args[0]);
    });
    runner.addCommand("autoplay", [&](const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return "usage: autoplay on|off";
        autoplay(engine).setEnabled(args[0] == "on");
        return std::nullopt;
    });
    ScriptGamepad gamepad(engine, runner);
    std::optional<ScriptRunner::Failure> failure;
    if (options.script == "-") {
        failure = runner.run(std::cin);
    } else if (!options.script.empty()) {
        std::ifstream file(options.script);
        if (!file) {
            std::cerr << "arrowdash: cannot read the script '" << options.script << "'\n";
            return 2;
        }
        failure = runner.run(file);
    }
    if (failure) {
        std::cerr << "arrowdash: script line " << failure->line << ": " << failure->message << '\n';
        return 2;
    }
    return 0;
}

}  // namespace ad
