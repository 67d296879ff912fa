#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "app/options.hpp"
#include "autoplay/autoplay.hpp"
#include "autoplay/campaign_check.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/script.hpp"
#include "platform/sdl/offscreen_camera.hpp"
#include "scenes/scenes.hpp"

namespace ad {

namespace {

/// --autoplay: without --data-dir each level alone in a fresh in-memory engine, shared out to the jobs;
/// with it, one run on that store.
int runCampaignCheck(const AppOptions& options) {
    Engine::Options engineOptions = ad::engineOptions(options, /*headless=*/true);
    if (!options.dataDir.empty()) {
        Engine engine(engineOptions);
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
