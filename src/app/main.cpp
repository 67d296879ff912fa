/*
 * Parses the arguments, settles where the content lies and hands over to one runner, whose result
 * becomes the exit status. A bad argument or missing content ends with status 2 first.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/assets_dir.hpp"
#include "app/options.hpp"
#include "platform/log.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ad::parseArguments(args, error);
    if (!options) {
        std::cerr << "arrowdash: " << error << '\n' << ad::usage();
        return 2;
    }
    if (options->showHelp) {
        std::cout << ad::usage();
        return 0;
    }
    auto assets = ad::findAssets(options->assetsDir, error);
    if (!assets) {
        std::cerr << "arrowdash: " << error << '\n';
        return 2;
    }
    // The runners get their settings from the options alone, so the folder found must replace the
    // one given.
    options->assetsDir = *assets;
    ad::log().info("game content from " + assets->string());
#ifdef __EMSCRIPTEN__
    return ad::runBrowser(*options);
#else
    return options->headless ? ad::runHeadless(*options) : ad::runWindowed(*options);
#endif
}
