#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/assets_dir.hpp"
#include "app/options.hpp"
#include "engine/log.hpp"

int main(int argc, char** argv) {
    // A file-size limit makes a write fail with EFBIG, which every save handles like a full disk; the signal
    // it sends by default would end the game instead.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = engine::parseArguments(args, error);
    if (!options) {
        std::cerr << "arrowdash: " << error << '\n' << engine::usage();
        return 2;
    }
    if (options->showHelp) {
        std::cout << engine::usage();
        return 0;
    }
    auto assets = engine::findAssets(options->assetsDir, error);
    if (!assets) {
        std::cerr << "arrowdash: " << error << '\n';
        return 2;
    }
    options->assetsDir = *assets;
    engine::log().info("game content from " + assets->string());
#ifdef __EMSCRIPTEN__
    return engine::runBrowser(*options);
#else
    return options->headless ? engine::runHeadless(*options) : engine::runWindowed(*options);
#endif
}
