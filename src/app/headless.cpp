#include <fstream>
#include <iostream>

#include "app/options.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/script.hpp"
#include "scenes/scenes.hpp"

namespace ad {

int runHeadless(const AppOptions& options) {
    Engine::Options engineOptions;
    engineOptions.dataDir = options.dataDir.empty() ? userDataDir() : options.dataDir;
    engineOptions.seed = options.seed;
    engineOptions.headless = true;
    Engine engine(engineOptions);
    registerGame(engine);
    engine.loadSceneNow(kFirstScene);

    ScriptRunner runner(engine, std::cout);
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
